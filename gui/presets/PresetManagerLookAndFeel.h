/*
 * Overrides three popup-menu hooks of JUCE's LookAndFeel_V4: the menu background, the drawing of
 * each row and each row's ideal size. It also carries two fixed row dimensions and two public
 * fields, hover and inset, that owners can change between paints. Copying is disabled, and JUCE's
 * leak detector counts live instances.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{
// The preset bar's menu look: the editor's popup drawing with wider rows.
class PresetManagerLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr int itemWidth = 245;
    static constexpr int itemHeight = 25;

    PresetManagerLookAndFeel() = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    // JUCE asks this for each row before laying out the menu and reads the size back from the two
    // reference outputs.
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    bool hover = false;
    int inset = 1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerLookAndFeel)
};
} // namespace tavrin
