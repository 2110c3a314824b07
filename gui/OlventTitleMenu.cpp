/*
 * Draws the header title as "Tavrin" in white and "Q7s" in blue, followed by a small down arrow,
 * under a combo box that covers the whole component and holds a single "About" item. Because the
 * combo box takes all the mouse events, this component listens to the combo box's events to track
 * hover, which tints the background and brightens the arrow. rebuildItems resets the list so no
 * item stays selected.
 */
#include "OlventTitleMenu.h"

#include "OlventColours.h"
#include "OlventFonts.h"

namespace
{
constexpr float kTitlePoints = 22.0f;
constexpr float kHoverBrightening = 0.4f;
constexpr float kArrowHalfWidth = 5.0f;
constexpr float kArrowDepth = 4.0f;
} // namespace

OlventTitleMenu::OlventTitleMenu()
{
    // The item must exist before the combo box can show a menu.
    rebuildItems();
    comboBox.setTitle ("Title menu");
    // The combo box covers the whole title; its mouse events drive the hover look.
    comboBox.addMouseListener (this, false);
    addAndMakeVisible (comboBox);
}

OlventTitleMenu::~OlventTitleMenu()
{
    comboBox.removeMouseListener (this);
}

void OlventTitleMenu::rebuildItems()
{
    comboBox.clear (juce::dontSendNotification);
    comboBox.addItem ("About", aboutItemId);
}

void OlventTitleMenu::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    if (hover)
        g.fillAll (olventColours::transLightGrey);

    const auto font = robotoFont (kTitlePoints);
    g.setFont (font);
    // The widths are rounded up so each word's box is never narrower than its text, which stops
    // drawFittedText from squeezing it.
    const int tavrinWidth = (int) std::ceil (font.getStringWidthFloat ("Tavrin"));
    const int q7sWidth = (int) std::ceil (font.getStringWidthFloat ("Q7s"));

    // Each word is clamped to the space left; for example, at width 60 with "Tavrin" 70 px wide,
    // "Tavrin" gets 60 and "Q7s" gets 0.
    const int u = juce::jmin (w, tavrinWidth);
    g.setColour (juce::Colours::white);
    g.drawFittedText ("Tavrin", 0, 0, u, h, juce::Justification::centredLeft, 1);

    const int q = juce::jmin (w - u, q7sWidth);
    g.setColour (olventColours::blue);
    g.drawFittedText ("Q7s", u, 0, q, h, juce::Justification::centredLeft, 1);

    const int remaining = w - u - q;
    // The arrow is centred in what the text leaves over; for example, w 150, u 65 and q 40 leave
    // 45, so the tip sits at x 127.
    const auto x = (float) (u + q + remaining / 2);
    const auto y = (float) (h / 2);
    juce::Path arrow;
    arrow.addTriangle (x - kArrowHalfWidth, y, x + kArrowHalfWidth, y, x, y + kArrowDepth);
    g.setColour (hover ? olventColours::blue.brighter (kHoverBrightening) : olventColours::blue);
    g.fillPath (arrow);
}

void OlventTitleMenu::resized()
{
    comboBox.setBounds (getLocalBounds());
}

void OlventTitleMenu::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void OlventTitleMenu::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}
