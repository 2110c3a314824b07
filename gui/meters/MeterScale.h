#pragma once

#include <juce_graphics/juce_graphics.h>

// Number texts and scale marks shared by the meters.
namespace meterScale
{
// The framework's plain number text; "+" before positive values, two spaces before 0.
juce::String getdBString (float x);

// One decimal place, rounded half away from zero; "+" before values that read 0.0 or more, so a
// value just under zero reads "+0.0", never "-0.0".
juce::String signedOneDecimal (float value);

// Width of text set in font, in whole pixels.
int textWidth (const juce::Font& font, const juce::String& text);

// A scale label beside a tick at height y: left and top aligned, centred on the tick by half
// the font height, as wide as its text.
void drawLabel (juce::Graphics& g, const juce::String& text, float x, float tickY);
} // namespace meterScale
