#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Popup-menu drawing shared by the editor's look-and-feel classes: lightBlack background,
// brightGrey text in Roboto 15, ticked rows shown by a softblack fill instead of a tick mark.
namespace popupMenuDrawing
{
void drawBackground (juce::Graphics&, int width, int height);

void drawItem (juce::LookAndFeel&, juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText);
} // namespace popupMenuDrawing
