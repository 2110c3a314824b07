/*
 * Implements the alignment stages: the delay to compensate, a stage that drops leading frames, and
 * one that forces the stream to an exact frame count.
 */
#include "chain/Alignment.h"

#include "processor/PathDelay.h"

#include <array>

namespace tavrin::render
{
int alignmentDelayFrames (bool align) noexcept
{
    return align ? kPathDelaySamples : 0;
}

void LeadingTrim::push (const float* left, const float* right, int numFrames)
{
    // With 10 frames left to drop, a push of 4 passes nothing, and a following push of 8 passes on
    // its last 2.
    const int skip = (int) std::min<juce::int64> (toDrop, numFrames);
    toDrop -= skip;
    if (numFrames > skip)
        next.push (left + skip, right + skip, numFrames - skip);
}

void ExactLength::push (const float* left, const float* right, int numFrames)
{
    const int n = (int) std::min<juce::int64> (remaining, numFrames);
    remaining -= n;
    if (n > 0)
        next.push (left, right, n);
}

void ExactLength::finish()
{
    // A shared zero buffer; padding goes out in chunks of at most 1024 frames, so any remaining
    // count can be filled.
    static const std::array<float, 1024> silence {};
    while (remaining > 0)
    {
        const int n = (int) std::min<juce::int64> (remaining, (juce::int64) silence.size());
        next.push (silence.data(), silence.data(), n);
        remaining -= n;
    }
    next.finish();
}
} // namespace tavrin::render
