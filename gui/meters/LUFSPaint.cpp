/*
 * Paints a loudness bar from the floor up and a two-pixel held line whose colour compares the held
 * value with the target.
 */
#include "LUFSPaint.h"

#include "../OlventColours.h"

#include <algorithm>

juce::Colour LUFSPaint::holdColour (float g) const
{
    // With target -16: -17.5 is grey, -16.5 and -15.9 are orange, and -15 is orange until
    // holdCount reaches holdLimit, then red.
    if (g < target - 1.0f)
        return olventColours::brightGrey;
    if (g < target + 0.2f)
        return olventColours::orange;
    return holdCount >= holdLimit ? juce::Colours::red : olventColours::orange;
}

int LUFSPaint::holdLineY() const
{
    if (! showHold || ! (hold > floor))
        return -1;
    const int c = std::max (0, getHeight() - 2);
    const float g = std::min (hold, top);
    // Maps floor to row c and top to row 1, then clamps into 1 to c + 1.
    const float y = (g - floor) * (float) (1 - c) / (top - floor) + (float) c;
    return (int) juce::jlimit (1.0f, (float) (c + 1), y);
}

void LUFSPaint::paint (juce::Graphics& gr)
{
    gr.fillAll (olventColours::lightBlack);
    const int c = std::max (0, getHeight() - 2);
    const int b = std::max (0, getWidth() - 2);

    if (value > floor)
    {
        // The same mapping as the multi bar: floor to 1 pixel, top to c, capped at c.
        const int h = std::min (c, (int) ((std::min (value, top) - floor) * (float) (c - 1) / (top - floor) + 1.0f));
        gr.setColour (olventColours::blue);
        gr.fillRect (1, c - h + 1, b, h);
    }

    if (const int y = holdLineY(); y >= 0)
    {
        gr.setColour (holdColour (std::min (hold, top)));
        gr.fillRect (1, y, b, 2);
    }

    gr.setColour (olventColours::blueGrey);
    gr.drawRect (getLocalBounds().toFloat(), 1.0f);
}
