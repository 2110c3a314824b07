#pragma once

#include <algorithm>

namespace tavrin
{
// Mean of the MeanLength most recently fed squares, where the feed is every frame of a FrameRing
// squared and fed whole, in order, and a mean is taken once per frame, at its last value.
//
// The reference form feeds each value into a running sum and a store of MeanLength - 1 values
// that is rebuilt into suffix sums (from the end backwards) whenever it is full, the running sum
// then restarting from 0. The window sum at a frame end n is therefore
//   running part: ((0 + x[b]) + x[b+1]) + ... + x[n]                  b = first input after the rebuild
//   suffix part:  x[n-M+1] + (x[n-M+2] + ( ... + (x[b-2] + x[b-1])))  M = MeanLength
// This class performs exactly those additions in exactly that order, so the mean is
// bit-identical, but it reads the squares straight from the ring as they arrive and spreads the
// additions evenly over the steps before the frame is due, instead of copying and feeding a
// whole frame in one step. The suffix part has to start from its newest value: when a rebuild
// falls only p inputs before a frame end (p < 50 about once in 5 hours at full size), its
// ~MeanLength additions share the last p + 1 steps.
template <int FrameLength, int Hop, int MeanLength>
class LongMean
{
    static constexpr int kRebuildLength = MeanLength - 1;   // inputs between suffix rebuilds
    static_assert (FrameLength < kRebuildLength && MeanLength <= 2 * FrameLength);
    static_assert (MeanLength - FrameLength <= FrameLength - Hop);

public:
    // The frame due next is the ring's initial frame of zeros, whose mean is 0.
    void reset() noexcept
    {
        endPosition = FrameLength;
        runningNext = FrameLength;
        suffixEnd = FrameLength - MeanLength;
        suffixNext = suffixEnd - 1;
        runningSum = 0.0;
        suffixSum = 0.0;
    }

    // Does this step's share of the work for the frame due in stepsLeft steps (this one included).
    template <typename Ring>
    void advance (const Ring& ring, int stepsLeft) noexcept
    {
        const int suffixLeft = suffixNext - suffixEnd + 1;
        const int runningLeft = FrameLength - runningNext;
        const int remaining = suffixLeft + runningLeft;
        if (remaining == 0)
            return;

        int budget = (remaining + stepsLeft - 1) / stepsLeft;
        const int start = ring.nextFrameStart();
        const int waiting = ring.waiting();

        // Newest value first; once it has arrived, all older ones are there too.
        if (suffixLeft > 0 && suffixNext < waiting)
        {
            const int n = std::min (budget, suffixLeft);
            for (int i = 0; i < n; ++i, --suffixNext)
                suffixSum += square (valueAt (ring, start, suffixNext));
            budget -= n;
        }

        const int runningLimit = std::min (FrameLength, waiting);
        if (budget > 0 && runningNext < runningLimit)
        {
            const int n = std::min (budget, runningLimit - runningNext);
            for (int i = 0; i < n; ++i, ++runningNext)
                runningSum += square (valueAt (ring, start, runningNext));
        }
    }

    // Completes the frame due now (the ring's next frame, not yet taken) and returns its mean.
    // Call take() on the ring afterwards.
    template <typename Ring>
    double finishFrame (const Ring& ring) noexcept
    {
        advance (ring, 1);
        const double mean = (runningSum + suffixSum) / MeanLength;

        // Where the next frame's last value falls among the inputs since a rebuild (1-based).
        endPosition += FrameLength;
        if (endPosition > kRebuildLength)
            endPosition -= kRebuildLength;
        runningNext = FrameLength - endPosition;
        suffixNext = runningNext - 1;
        suffixEnd = FrameLength - MeanLength;
        runningSum = 0.0;
        suffixSum = 0.0;
        return mean;
    }

private:
    static double square (double v) noexcept { return v * v; }

    // Frame-relative index: 0 ... FrameLength - 1 in the frame due next, negative in the frame
    // before it, which starts Hop values earlier.
    template <typename Ring>
    static double valueAt (const Ring& ring, int start, int q) noexcept
    {
        return ring.at (start + q + (q < 0 ? FrameLength - Hop : 0));
    }

    int endPosition = FrameLength;
    int runningNext = FrameLength;             // next input of the running part (counts up to FrameLength)
    int suffixNext = -MeanLength;              // next input of the suffix part (counts down to suffixEnd)
    int suffixEnd = FrameLength - MeanLength;
    double runningSum = 0.0;
    double suffixSum = 0.0;
};
} // namespace tavrin
