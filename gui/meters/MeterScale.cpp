/*
 * Formats meter numbers and draws tick labels sized to the width of the glyphs actually laid out.
 */
#include "MeterScale.h"

#include "../../processor/DecimalText.h"

namespace meterScale
{
juce::String getdBString (float x)
{
    if (x > 0.0f)
        return "+" + juce::String (x);
    // Equality also matches -0.0f, so negative zero gets the padded form.
    if (x == 0.0f)
        return "  " + juce::String (0.0f); // also for -0
    return juce::String (x);
}

juce::String signedOneDecimal (float value)
{
    // The sign follows the value as shown: what rounds to zero reads "+0.0".
    const double shown = tavrin::roundForText (value, 1);
    return (shown >= 0.0 ? "+" : "") + juce::String (shown, 1);
}

int textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // Whitespace is included in the box and the width is rounded up, so drawFittedText never has
    // to squash the text.
    return juce::roundToInt (std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth()));
}

void drawLabel (juce::Graphics& g, const juce::String& text, float x, float tickY)
{
    const auto font = g.getCurrentFont();
    const int fontHeight = (int) font.getHeight();
    // Integer half of the font height, so the label's middle sits on the tick.
    const int y = (int) (tickY + 0.25f - (float) (fontHeight / 2));
    g.drawFittedText (text, (int) x, y, textWidth (font, text), fontHeight,
                      juce::Justification::topLeft, 2);
}
} // namespace meterScale
