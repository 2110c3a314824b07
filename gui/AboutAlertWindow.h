#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about box. Its look-and-feel draws the product title line in place of the message.
class AboutAlertWindow : public juce::AlertWindow,
                         public juce::DeletedAtShutdown
{
public:
    AboutAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType iconType,
                      juce::Component* associated);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutAlertWindow)
};

// Sets the colours both of the editor's alert windows use.
void setOlventAlertColours (juce::AlertWindow& window);
