#pragma once

#include <juce_core/juce_core.h>

namespace tavrin
{
// The value rounded half away from zero to `decimals` places; a value that rounds to zero gives
// +0, so that its text never reads "-0.0". Non-finite values pass through.
double roundForText (double value, int decimals) noexcept;

// The rounded value as text with exactly `decimals` places ("0.0", never "-0.0").
juce::String decimalText (double value, int decimals);
} // namespace tavrin
