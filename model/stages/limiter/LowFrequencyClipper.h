#pragma once

#include "../../dsp/DelayLine.h"
#include "../../dsp/Df2Section.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// Clips the normalised signal but keeps only the low-frequency part of the clipping: what the
// clipper removes is low-passed at 300 Hz and added to a copy of the unclipped signal delayed
// by 38 samples, so the correction arrives ahead of the peak that causes it.
struct LowFrequencyClipper
{
    static constexpr std::size_t kAlignmentSamples = 38;

    // targetRatio: R, the smoothed loudness-target ratio.
    Stereo process (const Stereo& x, double targetRatio) noexcept;

    // End of step: the alignment delay takes this step's input.
    void advance() noexcept { alignment.push (input); }

    void reset() noexcept { alignment.fill ({}); }

    Stereo input {};          // xs of this step
    double clipLimit = 0.0;   // cl

    Df2Cascade<1> residualLowPass300Hz;
    DelayLine<Stereo, kAlignmentSamples> alignment;
};
} // namespace tavrin
