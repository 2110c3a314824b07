#pragma once

#include "../../presets/PresetManager.h"
#include "DirectionButton.h"
#include "PresetManagerLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tavrin
{
// The header's preset bar: expand arrow and current preset name (a click there opens the preset
// menu), then arrows that step to the previous or next preset of the same kind.
class PresetManagerComponent : public juce::Component,
                               private PresetManager::Listener
{
public:
    explicit PresetManagerComponent (PresetManager& presetManager);
    ~PresetManagerComponent() override;

    // Stepping through the list the current preset belongs to; loads through the preset manager.
    void stepPreset (bool forward);

    // The preset menu as it would be shown now, and showing it.
    juce::PopupMenu createMenu();
    void showPopup();
    bool isMenuOpen() const noexcept { return menuOpen; }

    // Saves the whole state into `file` and makes it the current user preset.
    void savePresetTo (const juce::File& file);
    void savePreset();
    void loadPreset();
    void reloadCurrentPreset();

    // The left part of the bar that opens the menu: the expand arrow and the name.
    juce::Rectangle<int> getNameArea() const;
    bool isHovered() const noexcept { return lookAndFeel.hover; }

    DirectionButton& getPreviousButton() noexcept { return previousButton; }
    DirectionButton& getNextButton() noexcept { return nextButton; }
    DirectionButton& getExpandButton() noexcept { return expandButton; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    PresetManagerLookAndFeel& getMenuLookAndFeel() noexcept { return lookAndFeel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void currentPresetChanged (const juce::String& name) override;
    static void popupMenuFinishedCallback (int result, PresetManagerComponent* bar);
    juce::PopupMenu getDefaultPresetsMenu();
    juce::PopupMenu getUserPresetsMenu();
    void setHover (bool shouldHover);

    juce::PopupMenu menuTemplate;
    bool menuOpen = false;
    PresetManager& presetManager;
    DirectionButton previousButton { DirectionButton::previous };
    DirectionButton nextButton { DirectionButton::next };
    DirectionButton expandButton { DirectionButton::expand };
    juce::Label nameLabel;
    PresetManagerLookAndFeel lookAndFeel;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerComponent)
};
} // namespace tavrin
