#pragma once

#include "OlventLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

// The freeze-threshold marker beside a level meter: blue while the polled state is set, grey otherwise.
class OlventFreezeSlider : public juce::Slider,
                           private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 20;
    static constexpr int dragSensitivityPixels = 315;

    explicit OlventFreezeSlider (std::function<int()> stateGetter);
    ~OlventFreezeSlider() override;

    // Reads the state and recolours the marker when it changed; the timer calls this.
    void pollState();
    int getCachedState() const noexcept { return cachedState.load(); }

private:
    void timerCallback() override { pollState(); }
    void applyStateColour (int state);

    OlventLookAndFeel lookAndFeel;
    std::function<int()> stateGetter;
    std::atomic<int> cachedState { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventFreezeSlider)
};
