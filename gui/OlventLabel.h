/*
 * A multi-line caption component. By default it has no lines and uses white text at 15 points, and
 * with no lines it paints nothing. Changing the lines, the colour or the size repaints it.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A caption of one or more centred lines.
class OlventLabel : public juce::Component
{
public:
    OlventLabel() = default;
    OlventLabel (const juce::StringArray& lines, juce::Colour textColour, float fontPoints);

    void setLines (const juce::StringArray& newLines);
    void setTextColour (juce::Colour newColour);
    void setFontSize (float points);
    const juce::StringArray& getLines() const noexcept { return lines; }

    void paint (juce::Graphics&) override;

private:
    juce::StringArray lines;
    juce::Colour textColour { juce::Colours::white };
    float fontPoints = 15.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventLabel)
};
