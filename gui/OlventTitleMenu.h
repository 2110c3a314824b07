#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The header's title: "Tavrin" in white, "Q7s" in blue and a small arrow, over an invisible combo
// box that opens the title menu.
class OlventTitleMenu : public juce::Component
{
public:
    static constexpr int aboutItemId = 1;

    OlventTitleMenu();
    ~OlventTitleMenu() override;

    // Clears the list and adds the items again, so that no item stays selected.
    void rebuildItems();

    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    bool isHovered() const noexcept { return hover; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    bool hover = false;
    juce::ComboBox comboBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventTitleMenu)
};
