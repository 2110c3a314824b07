#pragma once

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
        // Four partial sums keep the multiply-adds independent of one another.
        double partial[4] = { 0.0, 0.0, 0.0, 0.0 };
        std::size_t k = 0;
        for (; k + 4 <= N; k += 4)
            for (std::size_t j = 0; j < 4; ++j)
                partial[j] += window[k + j] * run[k + j];
        for (; k < N; ++k)
            partial[0] += window[k] * run[k];
        const double sum = (partial[0] + partial[1]) + (partial[2] + partial[3]);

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
