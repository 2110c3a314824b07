#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bar of the multi loudness meter: long-term level from the floor, short-term and
// momentary excess stacked above it, and a line at the recent momentary peak.
class LUFSMultiPaint : public juce::Component
{
public:
    float longTermValue = -60.0f;
    float shortTermValue = -60.0f;
    float momentaryValue = -60.0f;
    float floor = -60.0f;
    float top = 0.0f;
    bool showMarker = true;
    float marker = -60.0f;

    // Heights of the three stacked segments in pixels, bottom first.
    struct Segments
    {
        int longTerm = 0, shortTerm = 0, momentary = 0;
    };
    Segments segments() const;

    void paint (juce::Graphics&) override;
};
