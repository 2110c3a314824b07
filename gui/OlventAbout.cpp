/*
 * Lays the about panel out in quarters: the emblem is painted into the top-left quarter, the
 * version label fills the top-right quarter and the link spans the bottom half. The label stays
 * empty until setAboutText is called.
 */
#include "OlventAbout.h"

#include "Artwork.h"
#include "OlventColours.h"
#include "OlventFonts.h"

OlventAbout::OlventAbout()
    : emblem (createEmblemDrawable()),
      link (productPageUrl, juce::URL (productPageUrl))
{
    label.setFont (robotoFont (15.0f));
    label.setJustificationType (juce::Justification::centredLeft);

    link.setFont (robotoFont (13.0f), false, juce::Justification::centred);
    link.setColour (juce::HyperlinkButton::textColourId, olventColours::blue);

    addAndMakeVisible (label);
    addAndMakeVisible (link);
}

void OlventAbout::setAboutText (const juce::String& text)
{
    aboutText = text;
    label.setText (aboutText, juce::dontSendNotification);
}

void OlventAbout::paint (juce::Graphics& g)
{
    g.fillAll (olventColours::darkGrey);

    // The emblem is only ever shrunk to fit its quarter, never enlarged, and a missing drawable
    // leaves just the background.
    if (emblem != nullptr)
        emblem->drawWithin (g, juce::Rectangle<int> (0, 0, getWidth() / 2, getHeight() / 2).toFloat(),
                            juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
}

void OlventAbout::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    label.setBounds (w / 2, 0, w - w / 2, h / 2);
    link.setBounds (0, h / 2, w, h - h / 2);
}
