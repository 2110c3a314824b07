#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The tabbed body; tells its owner whenever the current tab changes.
class OlventTabs : public juce::TabbedComponent
{
public:
    explicit OlventTabs (juce::TabbedButtonBar::Orientation orientation) : TabbedComponent (orientation) {}

    void currentTabChanged (int, const juce::String&) override
    {
        if (onTabChanged)
            onTabChanged();
    }

    std::function<void()> onTabChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventTabs)
};
