/*
 * Replaces NaN and infinite samples with zero on every channel, in place; a block flagged as
 * cleared is skipped because its samples are already zero.
 */
#include "NonFiniteInput.h"

#include <cmath>

namespace tavrin
{
void zeroNonFiniteSamples (juce::AudioBuffer<float>& block) noexcept
{
    if (block.hasBeenCleared())
        return;
    const int numSamples = block.getNumSamples();
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* samples = block.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    }
}
} // namespace tavrin
