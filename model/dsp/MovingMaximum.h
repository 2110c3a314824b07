#pragma once

#include "NanSafe.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin
{
// Maximum over the last N values, the current one included (NaN values are passed over).
// Also tells whether the current value sets the maximum or an earlier peak is being held.
// A queue of candidates in falling order makes each step O(1) on average: a new value removes
// every candidate it equals or exceeds, and the front leaves once it is N steps old.
template <std::size_t N>
class MovingMaximum
{
public:
    MovingMaximum() noexcept { clear(); }

    double process (double x) noexcept
    {
        while (count > 0 && age (0) >= N)
            popFront();

        const double v = x != x ? -kInfinity : x;
        while (count > 0 && value (count - 1) <= v)
            --count;
        push (v, now);

        ++now;
        return value (0);
    }

    // True when no value of the window exceeds the current one.
    bool holdsCurrent() const noexcept { return time (0) == now - 1; }

    // The store holds N zeros, as after a reset.
    void clear() noexcept
    {
        head = 0;
        count = 0;
        now = 0;
        push (0.0, static_cast<uint64_t> (0));
        now = 1;
    }

private:
    double value (std::size_t i) const noexcept { return values[(head + i) % N]; }
    uint64_t time (std::size_t i) const noexcept { return times[(head + i) % N]; }
    uint64_t age (std::size_t i) const noexcept { return now - time (i); }

    void push (double v, uint64_t t) noexcept
    {
        const std::size_t slot = (head + count) % N;
        values[slot] = v;
        times[slot] = t;
        ++count;
    }

    void popFront() noexcept
    {
        head = (head + 1) % N;
        --count;
    }

    std::array<double, N> values {};
    std::array<uint64_t, N> times {};
    std::size_t head = 0;
    std::size_t count = 0;
    uint64_t now = 0;
};
} // namespace tavrin
