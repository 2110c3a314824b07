/*
 * Hosts the model as a JUCE audio processor. Parameters live in an AudioProcessorValueTreeState
 * and are copied once per block into the model's input cells. Gain cells are written only when
 * their value changed, while the factors, codec and bypass are written every block. Each block is
 * cleaned, metered before or after processing, run through the model in stereo and passed through
 * a dry/wet mixer whose dry path is delayed by the model's latency, so bypass switches between
 * aligned signals. A pending flag, raised by preset changes and trims, forces every model input to
 * be rewritten at the next block.
 */
#include "PluginProcessor.h"

#include "../gui/PluginEditor.h"
#include "ExternalParameters.h"
#include "NonFiniteInput.h"
#include "ParameterChildren.h"
#include "StateIDs.h"
#include "XmlText.h"

using namespace tavrin;

namespace
{
// Indices into the parameter tables.
enum ParamIndex
{
    // The order must match tavParamIDs, since rawParameters[i] is looked up from tavParamIDs[i].
    drive, freezeGateThreshold, density, detail, lows, highs, tavrinBass, gateToZero,
    lufsTarget, lufsDrive, aesLoudnessMode, sixtySecondWindow, truePeak, masterOut, codec, monoBass
};

// Level reading before the meters are ready or while running in mono.
constexpr float noLevelReading = -61.0f;

bool differs (float a, float b) noexcept
{
    return ! (a == b); // a NaN counts as a change
}
} // namespace

TavrinQ7AudioProcessor::TavrinQ7AudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      state (*this, &undoManager, IDs::TAVRINQ9s_PRESET, createParameterLayout())
{
    // Pointers to the raw atomics are fetched once, so the audio thread never searches by ID.
    for (size_t i = 0; i < rawParameters.size(); ++i)
        rawParameters[i] = state.getRawParameterValue (tavParamIDs[i]);

    lastParameters = ParameterSnapshot {};
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetMixProportion (1.0f);

    // initInternalParams sets bypassed from the tree, which getParameters then reports.
    initInternalParams();
    initExternalParams();

    presetManager = std::make_unique<PresetManager> (state);
    presetManager->addListener (this);

    // Host latency and the dry-path delay both equal the model's path delay, so dry and processed
    // signals line up.
    setLatencySamples (latencySamples);
    mixer.setWetLatency ((float) latencySamples);

    // The loudness meter feeds nothing back into the sound: it runs behind the audio thread.
    tavrinProcessor.placeMeterInBackground();
}

TavrinQ7AudioProcessor::~TavrinQ7AudioProcessor()
{
    presetManager->removeListener (this);
}

bool TavrinQ7AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();
    // Mono or stereo only, with the input matching the output. A mono block passes the model by
    // (see processBlock), and the meters read noLevelReading.
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

void TavrinQ7AudioProcessor::prepareToPlay (double sampleRate, int maximumBlockLength)
{
    const auto channels = (juce::uint32) getTotalNumOutputChannels();
    mixer.prepare ({ sampleRate, (juce::uint32) maximumBlockLength, channels });
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.reset();
    mixer.setWetLatency ((float) latencySamples);

    tavrinProcessor.prepare (sampleRate, (uint32_t) maximumBlockLength, channels);
    // The flag is set only after the model and its meter buffers are sized, since processBlock and
    // getGainReductionDb check it.
    tavrinProcessor.prepared.exchange (true);

    levelFeeds.prepare (sampleRate, (int) channels);
    // A full write, so the model starts from the current values rather than from a delta against
    // stale ones.
    updateParametersUnchecked();
    // Set last, after levelFeeds has rings, so the level getters never read before prepare.
    metersReady.exchange (true);
}

ParameterSnapshot TavrinQ7AudioProcessor::getParameters() const noexcept
{
    auto v = [this] (ParamIndex i) { return rawParameters[(size_t) i]->load (std::memory_order_relaxed); };
    ParameterSnapshot s;
    s.drive = v (drive);
    s.freezeGateThreshold = v (freezeGateThreshold);
    s.density = v (density);
    s.detail = v (detail);
    s.lows = v (lows);
    s.highs = v (highs);
    s.tavrinBass = v (tavrinBass);
    s.gateToZero = v (gateToZero);
    s.lufsTarget = v (lufsTarget);
    s.lufsDrive = v (lufsDrive);
    s.aesLoudnessMode = v (aesLoudnessMode);
    s.sixtySecondWindow = v (sixtySecondWindow);
    s.truePeak = v (truePeak);
    s.masterOut = v (masterOut);
    s.bypass = bypassed.load();
    // The codec choice is stored as a float, and the cast truncates it toward zero.
    s.codec = (int) v (codec);
    s.monoBass = v (monoBass);
    return s;
}

void TavrinQ7AudioProcessor::writeModelInput (ParameterCell& cell, float decibels) noexcept
{
    cell.store ((double) dbToGain (decibels));
}

void TavrinQ7AudioProcessor::applyBypass (bool bypass) noexcept
{
    mixer.setWetMixProportion (bypass ? 0.0f : 1.0f);
}

void TavrinQ7AudioProcessor::initExternalParams() noexcept
{
    const auto s = getParameters();
    auto& P = tavrinProcessor.getModel().P;
    // The loudness target and ceiling include the renderer trims: -16 LUFS with a -1 dB trim
    // writes the gain of -17 dB.
    writeModelInput (P.targetLoudnessGain, s.lufsTarget + loudnessTrimDb.load());
    writeModelInput (P.driveGain, s.drive);
    // 40 % density gives 0.4 + 0.05 = 0.45; 50 % detail gives 0.5.
    P.densityFactor.store ((double) (s.density / 100.0f + 0.05f));
    P.detailFactor.store ((double) (s.detail / 100.0f));
    writeModelInput (P.lowsGain, s.lows);
    writeModelInput (P.highsGain, s.highs);
    writeModelInput (P.gateThresholdGain, s.freezeGateThreshold);
    writeModelInput (P.masterGain, s.masterOut);
    writeModelInput (P.ceilingGain, s.truePeak + ceilingTrimDb.load());
}

void TavrinQ7AudioProcessor::setDeliveryTrims (float loudnessDb, float ceilingDb) noexcept
{
    loudnessTrimDb.store (loudnessDb);
    ceilingTrimDb.store (ceilingDb);
    // Only raises the flag; the audio thread applies the new trims at its next updateParameters.
    fullUpdatePending.exchange (true);
}

void TavrinQ7AudioProcessor::updateParametersUnchecked() noexcept
{
    initExternalParams();
    const auto s = getParameters();
    // Codec and bypass are not written by initExternalParams, so they are set here. lastParameters
    // then becomes the baseline for the next delta check.
    tavrinProcessor.getModel().P.codecChoice.store ((double) s.codec);
    applyBypass (s.bypass);
    lastParameters = s;
}

void TavrinQ7AudioProcessor::updateParameters() noexcept
{
    bool expected = true;
    // Clears the flag and tests it in one step, so a request raised while this update runs stays
    // set for the next block.
    if (fullUpdatePending.compare_exchange_strong (expected, false))
    {
        updateParametersUnchecked();
        return;
    }

    const auto s = getParameters();
    auto& P = tavrinProcessor.getModel().P;
    const auto& last = lastParameters;
    // A gain cell is rewritten only when its dB value changed since the last block. A trim change
    // alone is not seen here, which is why setDeliveryTrims asks for a full update.
    if (differs (s.drive, last.drive)) writeModelInput (P.driveGain, s.drive);
    if (differs (s.freezeGateThreshold, last.freezeGateThreshold)) writeModelInput (P.gateThresholdGain, s.freezeGateThreshold);
    if (differs (s.lows, last.lows)) writeModelInput (P.lowsGain, s.lows);
    if (differs (s.highs, last.highs)) writeModelInput (P.highsGain, s.highs);
    if (differs (s.lufsTarget, last.lufsTarget)) writeModelInput (P.targetLoudnessGain, s.lufsTarget + loudnessTrimDb.load());
    if (differs (s.truePeak, last.truePeak)) writeModelInput (P.ceilingGain, s.truePeak + ceilingTrimDb.load());
    if (differs (s.masterOut, last.masterOut)) writeModelInput (P.masterGain, s.masterOut);
    // The factors, codec and bypass are written every block whether they changed or not.
    P.densityFactor.store ((double) (s.density / 100.0f + 0.05f));
    P.detailFactor.store ((double) (s.detail / 100.0f));
    P.codecChoice.store ((double) s.codec);
    applyBypass (s.bypass);
    lastParameters = s;
}

void TavrinQ7AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    // Output channels that have no input are cleared so they carry no stale data.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);
    // Runs before metering and the model, so neither ever sees a NaN or an infinity.
    zeroNonFiniteSamples (buffer);

    updateParameters();

    // Read once, so a toggle flipping mid-block cannot push the block twice or miss it.
    const bool levelsFromOutput = levelsShowOutput.load();
    if (! levelsFromOutput)
        levelFeeds.push (buffer);

    juce::dsp::AudioBlock<float> block (buffer);
    // The dry samples are captured before the model overwrites the buffer in place.
    mixer.pushDrySamples (block);

    // Mono blocks, and blocks before prepare, reach the mixer unchanged as the wet signal.
    if (tavrinProcessor.prepared.load() && buffer.getNumChannels() == 2)
        tavrinProcessor.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, isNonRealtime());

    // At a wet proportion of 0 the output is the dry signal delayed by latencySamples, so the
    // reported latency holds in both states.
    mixer.mixWetSamples (block);

    if (levelsFromOutput)
        levelFeeds.push (buffer);
}

void TavrinQ7AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
    zeroNonFiniteSamples (buffer);

    // Host bypass forces the dry path; the next processBlock restores the parameter's proportion
    // through updateParameters.
    mixer.setWetMixProportion (0.0f);
    juce::dsp::AudioBlock<float> block (buffer);
    mixer.pushDrySamples (block);
    mixer.mixWetSamples (block);
}

void TavrinQ7AudioProcessor::toggleLevelsMeter (bool showOutput, tab_type tab)
{
    levelsShowOutput.exchange (showOutput);
    // The choice is also stored in the tree per tab, but the flag read by processBlock is shared.
    state.state.setProperty (tab == processingTab ? IDs::levelsToggleA : IDs::levelsToggleB, showOutput, nullptr);
}

float TavrinQ7AudioProcessor::getPeakLevel (int channel)
{
    // Before prepare, or with fewer than two outputs, returns noLevelReading instead of the feeds'
    // floor.
    if (! metersReady.load() || getTotalNumOutputChannels() < 2)
        return noLevelReading;
    return levelFeeds.getPeakLevel (channel);
}

float TavrinQ7AudioProcessor::getRmsLevel (int channel)
{
    if (! metersReady.load() || getTotalNumOutputChannels() < 2)
        return noLevelReading;
    return levelFeeds.getRmsLevel (channel);
}

const juce::String TavrinQ7AudioProcessor::getProgramName (int index)
{
    return index == 0 ? state.state.getProperty (IDs::currentPreset).toString() : juce::String();
}

void TavrinQ7AudioProcessor::currentPresetChanged (const juce::String&)
{
    // A preset load can change many parameters at once, so every model input is rewritten at the
    // next block.
    fullUpdatePending.exchange (true);
}

void TavrinQ7AudioProcessor::initInternalParams()
{
    auto tree = state.state;
    // Only fills gaps, so values restored from a session or preset are kept.
    auto addIfMissing = [&tree] (const juce::Identifier& id, const juce::var& value) {
        if (! tree.hasProperty (id))
            tree.setProperty (id, value, nullptr);
    };
    addIfMissing (IDs::version, "1.0.21");
    addIfMissing (IDs::currentPreset, "default_-16LUFS");
    addIfMissing (IDs::currentPresetDirectory, "");
    addIfMissing (IDs::isDefaultPreset, true);
    addIfMissing (IDs::sizeRatio, 1.0);
    addIfMissing (IDs::selectedTab, 0);
    addIfMissing (IDs::bypassToggle, false);
    addIfMissing (IDs::levelsToggleA, false);
    addIfMissing (IDs::levelsToggleB, true);
    // The bypass flag follows the stored toggle each time this runs, including after a state load.
    bypassed.exchange ((bool) tree.getProperty (IDs::bypassToggle));
}

void TavrinQ7AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = state.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void TavrinQ7AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    try
    {
        auto xml = parseXmlFromBinary (data, sizeInBytes);
        // The tag is compared ignoring case; any other root, or data that does not parse, leaves
        // the current state as it is.
        if (xml != nullptr && xml->getTagName().equalsIgnoreCase (IDs::TAVRINQ9s_PRESET.toString()))
        {
            // Keep the tree's own type, so that a later preset save writes a root the loader accepts.
            xml->setTagName (IDs::TAVRINQ9s_PRESET.toString());
            auto tree = juce::ValueTree::fromXml (*xml);
            // Completed before replaceState, so parameters absent from the saved tree keep their
            // current values.
            addMissingParameterChildren (tree, state);
            state.replaceState (tree);
        }
    }
    catch (...)
    {
    }

    try
    {
        // Runs even if loading failed, so any missing internal property is still added.
        initInternalParams();
    }
    catch (...)
    {
    }
    // Writes the model inputs directly from the state as it now stands, without waiting for the
    // block's delta check.
    initExternalParams();
}

juce::AudioProcessorEditor* TavrinQ7AudioProcessor::createEditor()
{
    return new TavrinQ7AudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TavrinQ7AudioProcessor();
}
