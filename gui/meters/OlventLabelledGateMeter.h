#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Where a labelled lamp puts its caption.
enum MeterPlacement
{
    labelBelow = 0,
    labelAbove = 1,
    labelRight = 2, // lamp at the left
    labelLeft = 3   // lamp at the right
};

// A round lamp in its own on-colour with a caption in one of four placements. Polls every 20 ms.
class OlventLabelledGateMeter : public juce::Component,
                                private juce::Timer
{
public:
    using Getter = std::function<int()>;

    OlventLabelledGateMeter (Getter getter, const juce::String& caption, MeterPlacement placement, juce::Colour onColour);
    ~OlventLabelledGateMeter() override;

    // One 20 ms poll, as the timer runs it.
    void poll();
    int getState() const noexcept { return state; }

    // Centre of the lamp in local coordinates.
    juce::Point<int> getLampCentre() const;

    void paint (juce::Graphics&) override;

    static constexpr int lampDiameter = 22;

private:
    void timerCallback() override { poll(); }

    Getter getter;
    int state = 0;
    juce::String caption;
    juce::Colour onColour;
    MeterPlacement placement;
};
