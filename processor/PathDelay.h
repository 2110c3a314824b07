#pragma once

namespace tavrin
{
// Delay of the audio path from the model's input to its output, in samples. The model runs at
// the host's rate without knowing it, so the figure holds at every sample rate.
//
// Fixed delays: 1024 in the frame stage, 169 in the bass clipper and band sum, 38 in the output
// clipper's alignment delay and 138 of limiter look-ahead. On top of those the filters add a
// frequency-dependent group delay; 9 samples is where a white-noise input's cross-correlation
// with the output peaks at the default settings (pink noise peaks 4 samples later, the codec
// low-passes add 2 to 3, bass-heavy material sees the crossover's longer low-band delay).
constexpr int kFixedPathDelaySamples = 1024 + 169 + 38 + 138;
constexpr int kFilterGroupDelaySamples = 9;
constexpr int kPathDelaySamples = kFixedPathDelaySamples + kFilterGroupDelaySamples;
} // namespace tavrin
