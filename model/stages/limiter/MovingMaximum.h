#pragma once

#include "../../dsp/NanSafe.h"

#include <array>
#include <cstddef>

namespace tavrin
{
// Maximum over the last N values, the current one included (NaN values are passed over).
// Also tells whether the current value sets the maximum or an earlier peak is being held.
template <std::size_t N>
class MovingMaximum
{
public:
    double process (double x) noexcept
    {
        values[position] = x;
        position = position + 1 == N ? 0 : position + 1;

        double heldMax = -kInfinity;
        for (std::size_t i = 0; i < N; ++i)
            heldMax = maxOf (heldMax, values[i]);
        currentIsMaximum = ! (heldMax > x);
        return heldMax;
    }

    // True when no stored value exceeds the current one.
    bool holdsCurrent() const noexcept { return currentIsMaximum; }

    void clear() noexcept
    {
        values.fill (0.0);
        position = 0;
        currentIsMaximum = true;
    }

private:
    std::array<double, N> values {};
    std::size_t position = 0;
    bool currentIsMaximum = true;
};
} // namespace tavrin
