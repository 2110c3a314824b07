/*
 * Rounds by scaling with 10^decimals and applying std::round, which rounds halves away from zero.
 * It folds negative zero to +0 and formats the result with a fixed count of places through
 * juce::String.
 */
#include "DecimalText.h"

#include <cmath>

namespace tavrin
{
double roundForText (double value, int decimals) noexcept
{
    const double scale = std::pow (10.0, decimals);
    const double rounded = std::round (value * scale) / scale;
    // -0.0 == 0.0 holds, so either zero becomes +0. For example, -0.04 at one place gives
    // round(-0.4) = -0, which yields "0.0".
    return rounded == 0.0 ? 0.0 : rounded;
}

juce::String decimalText (double value, int decimals)
{
    return juce::String (roundForText (value, decimals), decimals);
}
} // namespace tavrin
