#pragma once

#include "CodecTab.h"
#include "LoudnessTab.h"
#include "OlventAbout.h"
#include "OlventLookAndFeel.h"
#include "OlventTabs.h"
#include "OlventTextButton.h"
#include "OlventTitleMenu.h"
#include "ProcessingTab.h"
#include "presets/PresetManagerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TavrinQ7AudioProcessor;
class AboutAlertWindow;

// The editor's main view, always laid out at 1000 x 710 and scaled as a whole by the editor:
// header (title menu, preset bar, emblem, bypass button), tabbed body with the three pages, footer.
class GUI : public juce::Component,
            private juce::ComboBox::Listener,
            private juce::ValueTree::Listener
{
public:
    static constexpr int viewWidth = 1000;
    static constexpr int viewHeight = 710;
    static constexpr int tabBarDepth = 25;

    explicit GUI (TavrinQ7AudioProcessor& processor);
    ~GUI() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    // Re-reads the view settings from the processor's current state tree.
    void loadNewState();
    void syncSelectedTabWithState();
    void updateVersionString();
    void openAboutWindow();

    OlventTabs* getTabs() noexcept { return tabs.get(); }
    OlventTextButton& getBypassButton() noexcept { return bypassButton; }
    OlventTitleMenu& getTitleMenu() noexcept { return titleMenu; }
    tavrin::PresetManagerComponent& getPresetBar() noexcept { return presetBar; }
    OlventAbout& getAboutPanel() noexcept { return aboutPanel; }
    AboutAlertWindow* getAboutWindow() noexcept { return aboutWindow.get(); }
    const juce::String& getVersionText() const noexcept { return versionText; }

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void initTabs();
    void bypassClicked();
    void syncLevelsFeed();
    // The processor's own tree object: listeners on it hear when it is replaced.
    juce::ValueTree& stateTree() noexcept;

    TavrinQ7AudioProcessor& processor;

    // The look-and-feels outlive every component that uses them.
    OlventLookAndFeel lookAndFeel;
    OlventLookAndFeel tabsLookAndFeel;

    std::unique_ptr<OlventTabs> tabs;
    std::unique_ptr<juce::Drawable> emblem;
    tavrin::PresetManagerComponent presetBar;
    ProcessingTab processingTab;
    LoudnessTab loudnessTab;
    CodecTab codecTab;
    OlventTextButton bypassButton { "Engaged", "Bypassed", true };
    OlventTitleMenu titleMenu;
    juce::String versionText;
    juce::Value selectedTabValue;
    std::unique_ptr<AboutAlertWindow> aboutWindow;
    OlventAbout aboutPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUI)
};
