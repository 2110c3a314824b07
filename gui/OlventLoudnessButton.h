#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A clickable loudness read-out, coloured by how it stands against a target.
class OlventLoudnessButton : public juce::Component
{
public:
    OlventLoudnessButton() = default;

    // The text and colour the current settings give.
    juce::String getDisplayText() const;
    juce::Colour getDisplayColour() const;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;
    float value = 0.0f;
    float floor = -60.0f;     // values at or below floor - 1 read "-Inf"
    bool targetMode = false;
    float target = 0.0f;
    int holdLimit = 0;
    int holdCount = 0;

private:
    bool hover = false;
    bool down = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventLoudnessButton)
};
