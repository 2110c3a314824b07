#pragma once

#include "OlventLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A message window that carries its own look-and-feel and lets go of it before that is destroyed.
class SafeAlertWindow : public juce::AlertWindow,
                        public juce::DeletedAtShutdown
{
public:
    SafeAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                     juce::Component* associated);
    ~SafeAlertWindow() override;

private:
    OlventLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeAlertWindow)
};
