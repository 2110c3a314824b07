#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bar of a loudness meter: level from the floor up, and a held line coloured against the
// target (red only once it has stayed above the target for holdLimit polls).
class LUFSPaint : public juce::Component
{
public:
    float value = -60.0f;
    float hold = -60.0f;
    float floor = -40.0f;
    float top = 0.0f;
    bool showHold = true;
    float target = -16.0f;
    int holdLimit = 750;
    int holdCount = 0;

    // Colour of the held line for a held value already limited to the top.
    juce::Colour holdColour (float heldValue) const;
    // Row of the held line, or -1 when no line is drawn.
    int holdLineY() const;

    void paint (juce::Graphics&) override;
};
