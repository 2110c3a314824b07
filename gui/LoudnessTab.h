#pragma once

#include "LabelledKnob.h"
#include "OlventTextButton.h"
#include "TavrinLogo.h"
#include "meters/OlventGRMeter.h"
#include "meters/OlventLUFSReading.h"
#include "meters/OlventLevels.h"
#include "meters/OlventLoudnessMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class TavrinQ7AudioProcessor;

// The LOUDNESS page: levels, momentary, short-term and integrated loudness against the target,
// the final limiter's and the leveller's gain change with two text read-outs, and the controls
// of the loudness stage. A "LUFS Target" notification may arrive on the audio thread; it is
// parked in atomics and applied to the meters on the 20 ms message-thread timer.
class LoudnessTab : public juce::Component,
                    private juce::AudioProcessorValueTreeState::Listener,
                    private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 20;
    static constexpr int knobCount = 4;
    static constexpr int loudnessMeterCount = 3;

    explicit LoudnessTab (TavrinQ7AudioProcessor& processor);
    ~LoudnessTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Applies a target change parked since the last tick; the timer calls this.
    void applyPendingTarget();

    OlventLevels& getLevels() noexcept { return levels; }
    OlventTextButton& getModeButton() noexcept { return modeButton; }
    OlventTextButton& getWindowButton() noexcept { return windowButton; }
    OlventTextButton& getResetButton() noexcept { return resetButton; }
    LabelledKnob& getKnob (int i) noexcept { return *knobs[(size_t) i]; }
    OlventLoudnessMeter& getLoudnessMeter (int i) noexcept { return *loudnessMeters[(size_t) i]; }
    OlventGRMeter& getGRMeter (int i) noexcept { return *grMeters[(size_t) i]; }
    OlventLUFSReading& getReading (int i) noexcept { return *readings[(size_t) i]; }
    TavrinLogo& getLogo() noexcept { return logo; }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override { applyPendingTarget(); }

    TavrinQ7AudioProcessor& processor;
    OlventLevels levels;
    OlventTextButton modeButton { "Active", "Bypass", true };
    OlventTextButton windowButton { "Tight", "Dynamic", true };
    OlventTextButton resetButton { "Reset", "Reset", false };
    juce::AudioProcessorValueTreeState::ButtonAttachment modeAttachment, windowAttachment;
    std::array<std::unique_ptr<LabelledKnob>, knobCount> knobs;
    std::array<std::unique_ptr<OlventLoudnessMeter>, loudnessMeterCount> loudnessMeters;
    std::array<std::unique_ptr<OlventGRMeter>, 2> grMeters;
    std::array<std::unique_ptr<OlventLUFSReading>, 2> readings;
    TavrinLogo logo;

    std::atomic<float> pendingTarget { -16.0f };
    std::atomic<bool> targetPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessTab)
};
