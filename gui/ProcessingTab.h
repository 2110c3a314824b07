#pragma once

#include "CycleTextButton.h"
#include "LabelledKnob.h"
#include "OlventTextButton.h"
#include "TavrinLogo.h"
#include "meters/OlventGRMeter.h"
#include "meters/OlventLabelledGateMeter.h"
#include "meters/OlventLevels.h"
#include "meters/OlventLoudnessMultiMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class TavrinQ7AudioProcessor;

// The PROCESSING page: levels, band and limiter gain reduction, the freeze and pause lamps,
// loudness against the target, and the knobs and buttons of the main processing parameters.
// Parameter notifications may arrive on the audio thread; the page parks them in atomics and
// applies them on its 20 ms message-thread timer.
class ProcessingTab : public juce::Component,
                      private juce::AudioProcessorValueTreeState::Listener,
                      private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 20;
    static constexpr int knobCount = 5;
    static constexpr int bandMeterCount = 4;

    explicit ProcessingTab (TavrinQ7AudioProcessor& processor);
    ~ProcessingTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Applies parameter changes parked since the last tick; the timer calls this.
    void applyPendingChanges();

    OlventLevels& getLevels() noexcept { return levels; }
    OlventTextButton& getDetailButton() noexcept { return detailButton; }
    OlventLoudnessMultiMeter& getMultiMeter() noexcept { return multiMeter; }
    CycleTextButton& getCodecButton() noexcept { return codecButton; }
    OlventLabelledGateMeter& getFreezeLamp() noexcept { return freezeLamp; }
    OlventLabelledGateMeter& getPauseLamp() noexcept { return pauseLamp; }
    TavrinLogo& getLogo() noexcept { return logo; }
    LabelledKnob& getKnob (int i) noexcept { return *knobs[(size_t) i]; }
    OlventGRMeter& getGRMeter (int i) noexcept { return *grMeters[(size_t) i]; }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override { applyPendingChanges(); }

    TavrinQ7AudioProcessor& processor;
    OlventLevels levels;
    OlventTextButton detailButton { "Detail", "Detail", true };
    juce::AudioProcessorValueTreeState::ButtonAttachment detailAttachment;
    OlventLoudnessMultiMeter multiMeter;
    CycleTextButton codecButton;
    OlventLabelledGateMeter freezeLamp, pauseLamp;
    TavrinLogo logo;
    std::array<std::unique_ptr<LabelledKnob>, knobCount> knobs;
    std::array<std::unique_ptr<OlventGRMeter>, bandMeterCount + 1> grMeters;

    std::atomic<float> pendingTarget;
    std::atomic<bool> targetPending { false };
    std::atomic<bool> scaleUpdatePending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessingTab)
};
