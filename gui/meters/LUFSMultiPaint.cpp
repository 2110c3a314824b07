/*
 * Works out the pixel heights of three stacked loudness segments and paints them inside a
 * one-pixel border, with an optional marker line above them. segments() maps each value from floor
 * to top onto the inner height and gives short-term and momentary only the height they rise above
 * the segments under them; paint() fills from the bottom up in that same order.
 */
#include "LUFSMultiPaint.h"

#include "../OlventColours.h"

#include <algorithm>

LUFSMultiPaint::Segments LUFSMultiPaint::segments() const
{
    // Inner height, leaving the one-pixel border at top and bottom.
    const int c = std::max (0, getHeight() - 2);
    // Maps floor to 1 pixel and top to c; e.g. height 102, floor -60, top 0: -30 gives 30 * 99 /
    // 60 + 1 = 50.5.
    auto scale = [&] (float v) { return (std::min (v, top) - floor) * (float) (c - 1) / (top - floor) + 1.0f; };

    Segments s;
    int free = c;
    float longTermHeight = 0.0f;
    if (longTermValue > floor)
    {
        longTermHeight = scale (longTermValue);
        s.longTerm = std::min (c, (int) longTermHeight);
        free = c - s.longTerm;
    }
    float shortTermExcess = 0.0f;
    if (shortTermValue > longTermValue)
    {
        shortTermExcess = scale (shortTermValue) - longTermHeight;
        if (shortTermExcess > 0.0f)
        {
            s.shortTerm = std::min (free, (int) shortTermExcess);
            free -= s.shortTerm;
        }
    }
    if (momentaryValue > longTermValue)
    {
        // Measured from the top of the unrounded segments below, so truncating them does not add
        // up.
        const float momentaryExcess = scale (momentaryValue) - shortTermExcess - longTermHeight;
        if (momentaryExcess > 0.0f)
            s.momentary = std::min (free, (int) momentaryExcess);
    }
    return s;
}

void LUFSMultiPaint::paint (juce::Graphics& g)
{
    g.fillAll (olventColours::lightBlack);
    const int c = std::max (0, getHeight() - 2);
    const int b = std::max (0, getWidth() - 2);
    const auto s = segments();

    int free = c;
    g.setColour (olventColours::blue);
    g.fillRect (1, c - s.longTerm + 1, b, s.longTerm);
    free -= s.longTerm;
    g.setColour (olventColours::blue.withAlpha ((juce::uint8) 0x80));
    g.fillRect (1, free - s.shortTerm + 1, b, s.shortTerm);
    free -= s.shortTerm;
    g.setColour (olventColours::brightGrey.withAlpha ((juce::uint8) 0x80));
    g.fillRect (1, free - s.momentary + 1, b, s.momentary);

    g.setColour (olventColours::blueGrey);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    // The marker is drawn only when it stands above the floor and above both long-term and
    // short-term values.
    if (showMarker && marker > floor && marker > longTermValue && marker > shortTermValue)
    {
        const float h = (float) getHeight();
        // Uses the full component height rather than the inner one: floor maps to the bottom edge
        // and top to row 0.
        const float y = (marker - floor) * (0.0f - h) / (top - floor) + h;
        g.setColour (olventColours::brightGrey);
        g.fillRect (juce::Rectangle<float> (0.0f, y - 1.5f, (float) getWidth(), 3.0f));
    }
}
