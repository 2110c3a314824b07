#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Gain reduction as a bar hanging from 0 dB at the top, with a read-out under it that shows
// "MAX" once the reduction passes the bottom of the range. Polls every 60 ms.
class OlventGRMeter : public juce::Component,
                      private juce::Timer
{
public:
    using Getter = std::function<float()>;

    OlventGRMeter (Getter getter, const juce::String& title, const juce::String& unit, float rangeFloorDb);
    ~OlventGRMeter() override;

    // One 60 ms poll, as the timer runs it.
    void poll();

    // Scale drawn beside the bar: the range floor chooses its layout.
    void setScale (float minDb, float maxDb);

    float getValue() const noexcept { return value; }
    float getScaleMin() const noexcept { return scaleMin; }
    juce::String getValueText() const;

    void paint (juce::Graphics&) override;

    static constexpr int barWidth = 35;
    static constexpr int barHeight = 250;

private:
    void timerCallback() override { poll(); }
    void drawScale (juce::Graphics&, float x0, float bottom) const;

    Getter getter;
    juce::String title, unit;
    float value = 0.0f;
    float rangeMin, rangeMax = 0.0f;
    float scaleMin, scaleMax = 0.0f;
};
