#pragma once

#include "../OlventLoudnessButton.h"
#include "LUFSPaint.h"

#include <functional>

// One loudness bar from -40 to 0 with its scale, a held maximum and a read-out of it. With
// showHold the held line and read-out turn red after 750 polls (15 s) above the target.
// Polls every 20 ms; the held maximum restarts every second.
class OlventLoudnessMeter : public juce::Component,
                            private juce::MultiTimer
{
public:
    using Getter = std::function<float()>;

    static constexpr float floor = -40.0f;
    static constexpr float top = 0.0f;
    static constexpr float noReading = floor - 1.0f;
    static constexpr int holdLimit = 750;

    OlventLoudnessMeter (Getter getter, const juce::String& name, bool showHold);
    ~OlventLoudnessMeter() override;

    // The two timers' work.
    void poll();
    void resetHeld() { held = noReading; }

    // New target for the colour rules; the hold counts and the held value restart.
    void setTarget (float targetLufs);

    float getTarget() const noexcept { return target; }
    float getHeld() const noexcept { return held; }
    const LUFSPaint& getBar() const noexcept { return bar; }
    const OlventLoudnessButton& getReadout() const noexcept { return readout; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int pollTimer = 0;
    static constexpr int holdTimer = 1;
    static constexpr int barWidth = 35;
    static constexpr int barHeight = 250;

private:
    void timerCallback (int timerID) override;

    Getter getter;
    juce::String name;
    bool showHold;
    float target = -16.0f;
    float held = noReading;
    LUFSPaint bar;
    OlventLoudnessButton readout;
};
