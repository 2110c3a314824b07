#pragma once

#include "SingleChannelPaint.h"

#include <functional>

// Left and right peak/RMS bars with a -60 to +10 dB scale. Polls its getters every 20 ms and
// repaints only when a reading changed; drops the held lines every second.
class OlventLevelsMeter : public juce::Component,
                          private juce::MultiTimer
{
public:
    using Getter = std::function<float()>;

    struct Getters
    {
        Getter peakL, peakR, rmsL, rmsR;
    };

    explicit OlventLevelsMeter (Getters);
    ~OlventLevelsMeter() override;

    // One 20 ms poll and one hold reset, as the timers run them.
    void poll();
    void resetHolds();

    const SingleChannelPaint& getLeftBar() const noexcept { return left; }
    const SingleChannelPaint& getRightBar() const noexcept { return right; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int pollTimer = 0;
    static constexpr int holdTimer = 1;

private:
    void timerCallback (int timerID) override;

    Getters getters;
    SingleChannelPaint left, right;
};
