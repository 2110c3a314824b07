/*
 * Paints its lines as stacked rows of equal height in Roboto, each centred and fitted to one line.
 * The setters store the new value and repaint.
 */
#include "OlventLabel.h"

#include "OlventFonts.h"

OlventLabel::OlventLabel (const juce::StringArray& l, juce::Colour c, float points)
    : lines (l), textColour (c), fontPoints (points)
{
}

void OlventLabel::setLines (const juce::StringArray& newLines)
{
    lines = newLines;
    repaint();
}

void OlventLabel::setTextColour (juce::Colour newColour)
{
    textColour = newColour;
    repaint();
}

void OlventLabel::setFontSize (float points)
{
    fontPoints = points;
    repaint();
}

void OlventLabel::paint (juce::Graphics& g)
{
    const int count = lines.size();
    if (count == 0)
        return;

    const int h = getHeight();
    // A row is never taller than half the height, so a single line sits in the top half: h = 60
    // gives 30-pixel rows for one line and 20-pixel rows for three.
    const int lineHeight = juce::jmin (h / 2, h / count);
    if (lineHeight <= 0)
        return;

    g.setColour (textColour);
    g.setFont (robotoFont (fontPoints));

    for (int i = 0; i < count; ++i)
    {
        const int y = i * lineHeight;
        g.drawFittedText (lines[i], 0, y, getWidth(), juce::jmin (h - y, lineHeight), juce::Justification::centred, 1);
    }
}
