/*
 * Polls an integer state every 20 ms, repaints on change, and draws a 22-pixel lamp, blue while
 * the state is non-zero, centred in the space above the caption.
 */
#include "OlventGateMeter.h"

#include "../OlventColours.h"

#include <algorithm>

OlventGateMeter::OlventGateMeter (Getter g, const juce::String& c)
    : getter (std::move (g)), caption (c), captionless (c.isEmpty())
{
    startTimer (20);
}

OlventGateMeter::~OlventGateMeter()
{
    stopTimer();
}

void OlventGateMeter::poll()
{
    if (getter() != state)
    {
        state = getter();
        repaint();
    }
}

void OlventGateMeter::paint (juce::Graphics& g)
{
    // Inner area inside a 5 px margin on every side.
    int c = std::max (0, getHeight() - 10);
    const int d = std::max (0, getWidth() - 10);
    if (! captionless)
    {
        // The caption takes up to 20 px at the bottom; c then shrinks so the lamp centres in what
        // is left.
        const int l = std::min (c, 20);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (18.0f));
        g.drawFittedText (caption, 5, c - l + 5, d, l, juce::Justification::centred, 1);
        c -= l;
    }
    // Centre offset by the 5 px margin, minus the 11 px radius.
    const auto lamp = juce::Rectangle<int> (d / 2 + 5 - 11, c / 2 + 5 - 11, 22, 22).toFloat();
    g.setColour (state != 0 ? olventColours::blue : olventColours::lightBlack);
    g.fillEllipse (lamp);
    g.setColour (olventColours::blueGrey);
    g.drawEllipse (lamp, 1.0f);
}
