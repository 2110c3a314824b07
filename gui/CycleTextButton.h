#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Steps through the choices of a choice parameter, one per click. Parameter changes may arrive on
// any thread: they are parked in atomics and shown by a message-thread timer.
class CycleTextButton : public juce::TextButton,
                        private juce::AudioProcessorParameter::Listener,
                        private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 20;

    enum ColourIndex
    {
        faceOff = 0,
        faceOn = 1,
        textOn = 2,
        textOff = 3
    };

    explicit CycleTextButton (juce::RangedAudioParameter* parameter);
    ~CycleTextButton() override;

    // Sets the choices and shows the one the parameter holds now.
    void setLabels (const juce::StringArray& newLabels);
    const juce::StringArray& getLabels() const noexcept { return labels; }
    int getIndex() const noexcept { return index; }

    // Shows a parameter change that arrived since the last call; the timer calls this.
    void applyPendingValue();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::array<juce::Colour, 4> colours;

protected:
    using juce::Button::clicked;
    void clicked() override;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override { applyPendingValue(); }
    void showIndex (int newIndex);

    juce::RangedAudioParameter* parameter;
    juce::StringArray labels;
    int index = 0;

    std::atomic<float> pendingValue { 0.0f };
    std::atomic<bool> valuePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CycleTextButton)
};
