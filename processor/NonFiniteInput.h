#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavrin
{
// Replaces every NaN or infinite sample of the block with 0, in place. One NaN reaching the
// model would stay in its filter states for good; at the input it is one sample of silence.
// Audio thread: one pass, no allocation.
void zeroNonFiniteSamples (juce::AudioBuffer<float>& block) noexcept;
} // namespace tavrin
