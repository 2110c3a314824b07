/*
 * Fills a page panel in softblack and draws its title in brightGrey Roboto 18, inset 10 pixels
 * from the panel's left and top edges.
 */
#include "PagePanel.h"

#include "OlventColours.h"
#include "OlventFonts.h"

#include <algorithm>

void drawPagePanel (juce::Graphics& g, juce::Rectangle<int> panel, const juce::String& title, int titleLimit)
{
    // Negative sizes are raised to zero, so the fill never gets an inverted rectangle.
    panel.setSize (std::max (0, panel.getWidth()), std::max (0, panel.getHeight()));
    g.setColour (olventColours::softblack);
    g.fillRect (panel);
    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (18.0f));
    const int w = panel.getWidth() > 20 ? panel.getWidth() - 20 : 0;
    // For example, a 300-pixel panel with limit 29 gives a 9-pixel title box, and a panel 10 px
    // high gives 0, so nothing is drawn.
    const int h = std::min (std::max (panel.getHeight(), 20), titleLimit) - 20;
    g.drawFittedText (title, panel.getX() + 10, panel.getY() + 10, w, h, juce::Justification::centred, 1);
}
