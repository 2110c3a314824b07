#pragma once

#include "../OlventLoudnessButton.h"
#include "LUFSMultiPaint.h"

#include <functional>

// Long-term, short-term and momentary loudness stacked in one bar over a window of +-4 LU
// round the target, a line at the momentary peak of the last 4 s, the target arrow and a
// read-out of the held long-term value. Polls every 20 ms; the held value restarts every second.
class OlventLoudnessMultiMeter : public juce::Component,
                                 private juce::MultiTimer
{
public:
    using Getter = std::function<float()>;

    static constexpr float windowHalfWidth = 4.0f;
    static constexpr float readoutFloor = -60.0f;
    static constexpr float noReading = readoutFloor - 1.0f;
    static constexpr int holdLimit = 750;
    static constexpr int pollIntervalMs = 20;
    static constexpr int peakWindowMs = 4000;

    OlventLoudnessMultiMeter (Getter longTerm, Getter shortTerm, Getter momentary, const juce::String& title);
    ~OlventLoudnessMultiMeter() override;

    // The two timers' work.
    void poll();
    void resetHeld() { held = noReading; }

    // Moves the window to target +- 4 LU; the hold counts and the held value restart.
    void setTarget (float targetLufs);

    float getTarget() const noexcept { return target; }
    float getScaleFloor() const noexcept { return scaleFloor; }
    float getScaleTop() const noexcept { return scaleTop; }
    float getPeak() const noexcept { return peak; }
    const LUFSMultiPaint& getBar() const noexcept { return bar; }
    const OlventLoudnessButton& getReadout() const noexcept { return readout; }

    // Centre of the target arrow's point, and the scale row of a loudness, in local coordinates.
    juce::Point<float> getArrowTip() const;
    float scaleY (float lufs) const;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int pollTimer = 0;
    static constexpr int holdTimer = 1;
    static constexpr int barWidth = 35;
    static constexpr int barHeight = 315;

private:
    void timerCallback (int timerID) override;
    float scaleTopY() const;

    Getter longTerm, shortTerm, momentary;
    juce::String title;
    float scaleFloor = -60.0f;
    float scaleTop = 0.0f;
    bool showHold = true;
    float target = -16.0f;
    float held = noReading;
    int holdCount = 0;
    float peak = -60.0f;
    int peakTicks = 0;
    LUFSMultiPaint bar;
    OlventLoudnessButton readout;
};
