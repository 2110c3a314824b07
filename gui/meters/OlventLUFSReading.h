#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A one-line loudness read-out: caption, value and "LUFS". Shows the highest reading seen
// since the last 20 ms reset, checked every 80 ms.
class OlventLUFSReading : public juce::Component,
                          private juce::MultiTimer
{
public:
    using Getter = std::function<float()>;

    OlventLUFSReading (Getter getter, const juce::String& caption);
    ~OlventLUFSReading() override;

    // The two timers' work.
    void poll();
    void resetHold() { held = noReading; }

    float getShown() const noexcept { return shown; }
    juce::String getText() const;

    void paint (juce::Graphics&) override;

    static constexpr int pollTimer = 0;
    static constexpr int holdTimer = 1;

private:
    void timerCallback (int timerID) override;

    Getter getter;
    float shown = 0.0f;
    static constexpr float floor = -60.0f;
    // Below the floor, so a quiet programme reads "-Inf" rather than a made-up level.
    static constexpr float noReading = floor - 1.0f;
    float held = noReading;
    juce::String caption;
};
