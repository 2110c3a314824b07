#pragma once

#include "../presets/PresetManager.h"
#include "LevelFeeds.h"
#include "ParameterSnapshot.h"
#include "PathDelay.h"
#include "TabType.h"
#include "TavrinProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

class TavrinQ7AudioProcessor : public juce::AudioProcessor,
                               public tavrin::PresetManager::Listener
{
public:
    // Reported to the host and applied to the bypass path: the model's own path delay.
    static constexpr int latencySamples = tavrin::kPathDelaySamples;

    TavrinQ7AudioProcessor();
    ~TavrinQ7AudioProcessor() override;

    void prepareToPlay (double sampleRate, int maximumBlockLength) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "TavrinQ7s"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // One program, named after the current preset; presets are chosen in the preset bar only.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Parameters and their mapping onto the model inputs.
    tavrin::ParameterSnapshot getParameters() const noexcept;
    void updateParametersUnchecked() noexcept;
    void initExternalParams() noexcept;
    void initInternalParams();

    // Renderer-only trims in dB on the loudness-target and ceiling model inputs, added to the
    // "LUFS Target" and "True Peak dBFS" values; parameters and state stay as they are. Applies
    // from the next block.
    void setDeliveryTrims (float loudnessTrimDb, float ceilingTrimDb) noexcept;

    // Levels feed for the editor: input or output, both tabs share the choice (the last call wins).
    void toggleLevelsMeter (bool showOutput, tavrin::tab_type tab);
    float getPeakLevel (int channel);
    float getRmsLevel (int channel);

    // PresetManager::Listener
    void currentPresetChanged (const juce::String& name) override;

    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return state; }
    tavrin::PresetManager& getPresetManager() noexcept { return *presetManager; }
    tavrin::TavrinProcessor& getTavrinProcessor() noexcept { return tavrinProcessor; }

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState state;

    std::atomic<bool> metersReady { false };
    std::atomic<bool> bypassed { false };
    std::atomic<bool> levelsShowOutput { false };
    std::atomic<bool> fullUpdatePending { false };
    std::atomic<float> loudnessTrimDb { 0.0f };
    std::atomic<float> ceilingTrimDb { 0.0f };

private:
    void updateParameters() noexcept;
    void writeModelInput (tavrin::ParameterCell& cell, float decibels) noexcept;
    void applyBypass (bool bypass) noexcept;

    tavrin::TavrinProcessor tavrinProcessor;
    tavrin::ParameterSnapshot lastParameters;
    std::unique_ptr<tavrin::PresetManager> presetManager;
    juce::dsp::DryWetMixer<float> mixer { latencySamples };
    tavrin::LevelFeeds levelFeeds;

    // Raw parameter values, looked up once.
    std::array<std::atomic<float>*, 16> rawParameters {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavrinQ7AudioProcessor)
};
