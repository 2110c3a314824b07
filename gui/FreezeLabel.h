#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A caption with a horizontal rule on each side.
class FreezeLabel : public juce::Component
{
public:
    explicit FreezeLabel (const juce::String& text = {});

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics&) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreezeLabel)
};
