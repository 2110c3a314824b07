#pragma once

#include "LanePair.h"

#include <array>
#include <cstddef>

namespace tavrin
{
// FIR smoothing over a history: the current value and the N - 1 values before it, weighted by a
// window of N taps. The history is kept twice in a row so that the N most recent values always
// lie contiguously: one pass of N multiply-adds, one store per step.
template <std::size_t N>
class WindowedHistory
{
public:
    // Weighted sum of x and the stored history (the window is symmetric, so its direction does
    // not matter); then x enters the history.
    double process (const std::array<double, N>& window, double x) noexcept
    {
        // Oldest of the N - 1 stored values sits at `oldest`; x goes at the end of the run.
        buffer[oldest + N - 1] = x;
        const double* run = &buffer[oldest];
        // Four partial sums keep the multiply-adds independent of one another: partial j takes
        // the terms k = j mod 4, the last N mod 4 terms go to partial 0. Partials 0, 1 and 2, 3
        // run as two lane pairs.
        LanePair partial01 = LanePair::broadcast (0.0);
        LanePair partial23 = LanePair::broadcast (0.0);
        std::size_t k = 0;
        for (; k + 4 <= N; k += 4)
        {
            partial01 = partial01 + LanePair::load (&window[k]) * LanePair::load (&run[k]);
            partial23 = partial23 + LanePair::load (&window[k + 2]) * LanePair::load (&run[k + 2]);
        }
        double partial0 = partial01.first();
        for (; k < N; ++k)
            partial0 += window[k] * run[k];
        const double sum = (partial0 + partial01.second()) + (partial23.first() + partial23.second());

        // x becomes part of the stored history; the oldest value drops out.
        buffer[oldest] = x;
        buffer[oldest + kStored] = x;
        oldest = oldest + 1 == kStored ? 0 : oldest + 1;
        return sum;
    }

    void clear() noexcept
    {
        buffer.fill (0.0);
        oldest = 0;
    }

private:
    static constexpr std::size_t kStored = N - 1;
    std::array<double, 2 * kStored + 1> buffer {};
    std::size_t oldest = 0;
};
} // namespace tavrin
