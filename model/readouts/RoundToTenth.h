#pragma once

#include <cmath>

namespace tavrin
{
// Rounds half away from zero at one decimal, as the readouts show it: r(x) = trunc(y + ±0.49999999999999994) * 0.1
// with y = 10x. Infinities and NaN pass through.
inline double roundToTenth (double x) noexcept
{
    const double y = 10.0 * x;
    return std::trunc (y + std::copysign (0.49999999999999994, y)) * 0.1;
}

// The same for 20·log10(amplitude) readouts, whose tenfold value is formed as 200·log10(amplitude).
inline double roundDecibelsToTenth (double amplitude) noexcept
{
    const double y = 20.0 * 10.0 * std::log10 (amplitude);
    return std::trunc (y + std::copysign (0.49999999999999994, y)) * 0.1;
}
} // namespace tavrin
