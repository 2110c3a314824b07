#pragma once

#include "../processor/CodecChoices.h"
#include "TavrinLogo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class TavrinQ7AudioProcessor;

// The CODEC page: four radio choices for the "CODEC" parameter and the "Mono Bass" switch,
// always mirroring the two parameters. A notification from another thread only raises a flag;
// the mirror is refreshed on the message thread by a 20 ms timer.
class CodecTab : public juce::Component,
                 private juce::AudioProcessorValueTreeState::Listener,
                 private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 20;
    static constexpr int choiceCount = tavrin::kCodecChoiceCount;

    explicit CodecTab (TavrinQ7AudioProcessor& processor);
    ~CodecTab() override;

    // Sets the buttons from the parameters without notifying anyone.
    void reloadTabFromState();
    // Runs a reload requested since the last tick; the timer calls this.
    void applyPendingReload();

    juce::ToggleButton& getChoice (int i) noexcept { return codecChoices[(size_t) i]; }
    juce::ToggleButton& getMonoBassButton() noexcept { return monoBassButton; }
    TavrinLogo& getLogo() noexcept { return logo; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override { applyPendingReload(); }
    void setParameter (const juce::String& parameterID, float normalisedValue);

    TavrinQ7AudioProcessor& processor;
    std::array<juce::ToggleButton, choiceCount> codecChoices;
    juce::ToggleButton monoBassButton { "Mono Bass" };
    const juce::String title { "CODEC CAMOUFLAGE" };
    TavrinLogo logo;

    std::atomic<bool> reloadPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CodecTab)
};
