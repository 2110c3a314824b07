#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A round lamp, lit while its getter returns non-zero, with an optional caption under it.
// Polls every 20 ms.
class OlventGateMeter : public juce::Component,
                        private juce::Timer
{
public:
    using Getter = std::function<int()>;

    OlventGateMeter (Getter getter, const juce::String& caption);
    ~OlventGateMeter() override;

    // One 20 ms poll, as the timer runs it.
    void poll();
    int getState() const noexcept { return state; }

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { poll(); }

    Getter getter;
    int state = 0;
    juce::String caption;
    bool captionless;
};
