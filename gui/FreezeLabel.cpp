/*
 * Paints a centred one-line caption with a one-pixel rule filling the space on each side of it.
 */
#include "FreezeLabel.h"

#include "OlventColours.h"
#include "OlventFonts.h"

FreezeLabel::FreezeLabel (const juce::String& t) : text (t) {}

void FreezeLabel::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void FreezeLabel::paint (juce::Graphics& g)
{
    const auto font = robotoFont (15.0f);
    const auto w = (float) getWidth();

    g.setColour (olventColours::brightGrey);
    g.setFont (font);
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1);

    const float textWidth = font.getStringWidthFloat (text);
    // Each rule takes half of the width the text leaves: width 200 with text 60 gives 70-pixel
    // rules, the right one starting at 130.
    const float ruleWidth = (w - textWidth) / 2.0f;
    const float y = (float) (getHeight() / 2);
    g.drawRect (juce::Rectangle<float> (0.0f, y, ruleWidth, 1.0f), 1.0f);
    g.drawRect (juce::Rectangle<float> (w / 2.0f + textWidth / 2.0f, y, ruleWidth, 1.0f), 1.0f);
}
