#pragma once

#include <limits>

namespace tavrin
{
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// hi if v > hi, lo if v < lo, else v: a NaN passes through unchanged.
constexpr double clampTo (double v, double lo, double hi) noexcept
{
    return v > hi ? hi : (v < lo ? lo : v);
}

// The larger / smaller operand; when one operand is NaN the other is returned.
constexpr double maxOf (double a, double b) noexcept
{
    return (b > a || a != a) ? b : a;
}

constexpr double minOf (double a, double b) noexcept
{
    return (b < a || a != a) ? b : a;
}
} // namespace tavrin
