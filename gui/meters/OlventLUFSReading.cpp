/*
 * Two timers share the held value: every 80 ms poll raises held to the current reading and
 * repaints when the shown value changes, while every 20 ms held drops back to noReading. The text
 * rebuilds from shown on each paint.
 */
#include "OlventLUFSReading.h"

#include "../OlventColours.h"
#include "../OlventFonts.h"
#include "MeterScale.h"

#include <algorithm>

OlventLUFSReading::OlventLUFSReading (Getter g, const juce::String& c) : getter (std::move (g)), caption (c)
{
    startTimer (pollTimer, 80);
    startTimer (holdTimer, 20);
}

OlventLUFSReading::~OlventLUFSReading()
{
    stopTimer (pollTimer);
    stopTimer (holdTimer);
}

void OlventLUFSReading::timerCallback (int timerID)
{
    if (timerID == pollTimer)
        poll();
    else if (timerID == holdTimer)
        resetHold();
}

void OlventLUFSReading::poll()
{
    held = std::max (held, getter());
    if (held != shown)
    {
        shown = held;
        repaint();
    }
}

juce::String OlventLUFSReading::getText() const
{
    // At or below -61 reads "-Inf"; -60.5 reads "-60.5", giving e.g. caption + "  -60.5 LUFS".
    const auto number = shown <= floor - 1.0f ? juce::String ("-Inf") : meterScale::signedOneDecimal (shown);
    return caption + "  " + number + " LUFS";
}

void OlventLUFSReading::paint (juce::Graphics& g)
{
    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (15.0f));
    // Leaves a 10 px margin on each side.
    g.drawFittedText (getText(), 10, 0, std::max (0, getWidth() - 20), getHeight(), juce::Justification::centred, 1);
}
