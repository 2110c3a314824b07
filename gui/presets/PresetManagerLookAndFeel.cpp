/*
 * Gives the preset menu its look by passing background and item drawing to the shared
 * popupMenuDrawing helpers and by giving every item one fixed size.
 */
#include "PresetManagerLookAndFeel.h"

#include "../PopupMenuDrawing.h"

namespace tavrin
{
void PresetManagerLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    popupMenuDrawing::drawBackground (g, width, height);
}

void PresetManagerLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                                  bool hasSubMenu, const juce::String& text,
                                                  const juce::String& shortcutKeyText, const juce::Drawable*,
                                                  const juce::Colour*)
{
    // The icon and text-colour arguments are not passed on, so items draw without them.
    popupMenuDrawing::drawItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                shortcutKeyText);
}

void PresetManagerLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int& idealWidth,
                                                          int& idealHeight)
{
    // The text and the separator flag are ignored, so every row, separators included, gets the
    // same width and height.
    idealWidth = itemWidth;
    idealHeight = itemHeight;
}
} // namespace tavrin
