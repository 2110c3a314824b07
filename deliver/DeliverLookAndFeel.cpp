/*
 * Sets up the delivery window's look. The constructor makes Roboto the default sans-serif face and
 * writes a fixed palette over the JUCE colour IDs the window uses. drawComboBox goes straight to
 * the LookAndFeel_V4 drawing.
 */
#include "deliver/DeliverLookAndFeel.h"

#include "gui/OlventColours.h"
#include "gui/OlventFonts.h"

namespace tavrin::deliver
{
DeliverLookAndFeel::DeliverLookAndFeel()
{
    setDefaultSansSerifTypeface (getRoboto());
    // Each pair maps a JUCE colour ID to a palette colour and is applied in order by the loop
    // below, so an ID listed twice would keep its last colour.
    const std::pair<int, juce::Colour> palette[] = {
        { juce::ResizableWindow::backgroundColourId, olventColours::darkGrey },
        { juce::ComboBox::backgroundColourId, olventColours::lightBlack },
        { juce::ComboBox::outlineColourId, olventColours::blueGrey },
        { juce::ComboBox::textColourId, olventColours::brightGrey },
        { juce::ComboBox::arrowColourId, olventColours::brightGrey },
        { juce::Label::textColourId, olventColours::brightGrey },
        { juce::TextButton::textColourOffId, olventColours::brightGrey },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::Slider::textBoxTextColourId, olventColours::brightGrey },
        { juce::Slider::textBoxBackgroundColourId, olventColours::lightBlack },
        { juce::Slider::textBoxOutlineColourId, olventColours::blueGrey },
        { juce::ScrollBar::thumbColourId, olventColours::clearGrey },
    };
    for (const auto& [id, colour] : palette)
        setColour (id, colour);
}

void DeliverLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                       int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // Calling LookAndFeel_V4 by name skips the direct base's drawComboBox, so the stock V4 box is
    // drawn.
    LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

} // namespace tavrin::deliver
