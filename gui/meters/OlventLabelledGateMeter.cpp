/*
 * Places a lamp and its caption from one set of measures. LampGeometry derives them from the
 * current size, and both paint() and getLampCentre() rebuild it, so caption and lamp positions
 * stay in step after any resize. A 20 ms timer polls the state and repaints on change; the lamp
 * takes onColour while the state is non-zero.
 */
#include "OlventLabelledGateMeter.h"

#include "../OlventColours.h"

#include <algorithm>

namespace
{
// The measures every placement is computed from.
struct LampGeometry
{
    // c and e are the inner height and width inside a 5 px margin, l the caption row up to 20 px,
    // d half the height left over by the caption, n a lamp column up to 37 px.
    int c, e, l, d, n;

    explicit LampGeometry (const juce::Component& meter)
    {
        c = std::max (0, meter.getHeight() - 10);
        e = std::max (0, meter.getWidth() - 10);
        l = std::min (c, 20);
        d = (c - l) / 2;
        n = std::min (e, 37);
    }
};
} // namespace

OlventLabelledGateMeter::OlventLabelledGateMeter (Getter g, const juce::String& c, MeterPlacement p, juce::Colour on)
    : getter (std::move (g)), caption (c), onColour (on), placement (p)
{
    startTimer (20);
}

OlventLabelledGateMeter::~OlventLabelledGateMeter()
{
    stopTimer();
}

void OlventLabelledGateMeter::poll()
{
    if (getter() != state)
    {
        state = getter();
        repaint();
    }
}

juce::Point<int> OlventLabelledGateMeter::getLampCentre() const
{
    const LampGeometry m (*this);
    switch (placement)
    {
        // For 100 x 60: c 50, e 90, l 20, d 15, n 37, so below gives (50, 20), above (50, 40),
        // right (23, 30), left (76, 30).
        case labelBelow: return { m.e / 2 + 5, m.d + 5 };
        case labelAbove: return { m.e / 2 + 5, m.d + m.l + 5 };
        case labelRight: return { m.n / 2 + 5, m.c / 2 + 5 };
        case labelLeft: break;
    }
    // labelLeft and any other value land here, centring the lamp in the rightmost n pixels.
    return { m.e - m.n + 5 + m.n / 2, m.c / 2 + 5 };
}

void OlventLabelledGateMeter::paint (juce::Graphics& g)
{
    const LampGeometry m (*this);
    g.setColour (olventColours::brightGrey);
    g.setFont (juce::Font (18.0f));
    switch (placement)
    {
        case labelBelow:
            g.drawFittedText (caption, 5, m.c - m.l + 5, m.e, m.l, juce::Justification::centred, 1);
            break;
        case labelAbove:
            g.drawFittedText (caption, 5, 5, m.e, m.l, juce::Justification::centred, 1);
            break;
        case labelRight:
            // The caption starts after the lamp column and fills the rest of the width.
            g.drawFittedText (caption, m.n + 5, 5, m.e - m.n, m.c, juce::Justification::centredLeft, 1);
            break;
        case labelLeft:
            g.drawFittedText (caption, 5, 5, m.e - m.n, m.c, juce::Justification::centredRight, 1);
            break;
    }

    const auto lamp = juce::Rectangle<float> ((float) lampDiameter, (float) lampDiameter).withCentre (getLampCentre().toFloat());
    g.setColour (state != 0 ? onColour : olventColours::lightBlack);
    g.fillEllipse (lamp);
    g.setColour (olventColours::blueGrey);
    g.drawEllipse (lamp, 1.0f);
}
