/*
 * Fuzz entry points that feed a session state block or a preset file to one long-lived processor
 * and then check it. The shared Harness is built on first use, with its preset folder under a
 * temporary folder. Both entry points end in checkProcessor, which requires every parameter in its
 * range, the state tree carrying its properties and a matching bypass flag, and one tone block
 * coming out finite. A restored state must also save and restore to the same bytes. A preset that
 * replaced the state must have been imported under its own name.
 */
#include "EntryPoints.h"

#include "presets/PresetManager.h"
#include "processor/ExternalParameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateIDs.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <cstdlib>

namespace tavrin::fuzz
{
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 64;

// One prepared processor for the whole run, its preset folder in a temporary folder.
struct Harness
{
    Harness()
        : folder (test::makeTempFolder ("tavrin-fuzz-run")),
          presetFolder (folder.getChildFile ("Presets")),
          elsewhere (folder.getChildFile ("elsewhere"))
    {
        // Points the environment and PresetManager at the temporary preset folder before the
        // processor is constructed.
        elsewhere.createDirectory();
        setenv ("TAVRINQ7S_PRESET_DIR", presetFolder.getFullPathName().toRawUTF8(), 1);
        PresetManager::setDefaultDirectory (presetFolder);
        processor = std::make_unique<TavrinQ7AudioProcessor>();
        processor->setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
        processor->prepareToPlay (kSampleRate, kBlockSize);
        block.setSize (2, kBlockSize);
    }

    juce::File folder, presetFolder, elsewhere;
    std::unique_ptr<TavrinQ7AudioProcessor> processor;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int blocksRun = 0;
};

// Lives to the end of the process: the processor must not outlive the framework's shutdown.
Harness& harness()
{
    // Created on first use and never deleted; the exit handler only removes the temporary folder,
    // reaching the harness again through this function.
    static auto* h = [] {
        auto* created = new Harness();
        std::atexit ([] { harness().folder.deleteRecursively(); });
        return created;
    }();
    return *h;
}

juce::String checkParameters (TavrinQ7AudioProcessor& p)
{
    for (size_t i = 0; i < (size_t) kNumExternalParams; ++i)
    {
        // Reads each external parameter's raw value and requires it to be finite and within the
        // range listed at the same index.
        const float v = p.getValueTreeState().getRawParameterValue (tavParamIDs[i])->load();
        const auto& range = tavParamRanges[i];
        if (! std::isfinite (v) || v < range.start || v > range.end)
            return "parameter \"" + tavParamIDs[i] + "\" holds " + juce::String (v);
    }
    return {};
}

// After a restore the tree holds all internal properties; a preset may lack "version", which
// nothing reads.
juce::String checkTree (TavrinQ7AudioProcessor& p, bool restored)
{
    const auto tree = p.getValueTreeState().state;
    if (! tree.hasType (IDs::TAVRINQ9s_PRESET))
        return "state tree has type " + tree.getType().toString();
    if (restored && ! tree.hasProperty (IDs::version))
        return "state tree lacks version";
    for (const auto& id : { IDs::currentPreset, IDs::currentPresetDirectory, IDs::isDefaultPreset,
                            IDs::sizeRatio, IDs::selectedTab, IDs::bypassToggle, IDs::levelsToggleA, IDs::levelsToggleB })
        if (! tree.hasProperty (id))
            return "state tree lacks " + id.toString();
    // The processor's atomic bypass flag must agree with the tree's bypassToggle property.
    if (p.bypassed.load() != (bool) tree.getProperty (IDs::bypassToggle))
        return "bypass flag differs from the tree";
    return {};
}

// A block of a fixed tone through the processor must come out finite.
juce::String checkAudio (Harness& h)
{
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlockSize; ++i)
            h.block.setSample (ch, i, 0.5f * (float) std::sin (0.05 * (h.blocksRun * kBlockSize + i) + ch));
    ++h.blocksRun;
    h.processor->processBlock (h.block, h.midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlockSize; ++i)
            if (! std::isfinite (h.block.getSample (ch, i)))
                return "non-finite output after the load";
    return {};
}

juce::String checkProcessor (Harness& h, bool restored)
{
    if (auto problem = checkParameters (*h.processor); problem.isNotEmpty())
        return problem;
    if (auto problem = checkTree (*h.processor, restored); problem.isNotEmpty())
        return problem;
    return checkAudio (h);
}
} // namespace

juce::String restoreSessionState (const uint8_t* data, size_t size)
{
    auto& h = harness();
    auto& p = *h.processor;
    p.setStateInformation (data, (int) size);
    if (auto problem = checkProcessor (h, true); problem.isNotEmpty())
        return problem;

    // What was restored saves and restores to itself.
    juce::MemoryBlock saved, again;
    // Saves, restores the saved bytes and saves again; the two saved blocks must be equal byte for
    // byte.
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    p.getStateInformation (again);
    if (saved != again)
    {
        // Skips the first 8 bytes and reads the rest as UTF-8, then shows up to 40 characters on
        // either side of the first character where the two texts differ.
        auto text = [] (const juce::MemoryBlock& b) { return juce::String::fromUTF8 (static_cast<const char*> (b.getData()) + 8, (int) b.getSize() - 8); };
        const auto first = text (saved), second = text (again);
        int at = 0;
        while (at < first.length() && first[at] == second[at])
            ++at;
        return "a saved state does not restore to itself: \"" + first.substring (at - 40, at + 40) + "\" became \""
               + second.substring (at - 40, at + 40) + "\"";
    }
    return {};
}

juce::String loadPresetFile (const uint8_t* data, size_t size)
{
    auto& h = harness();
    // The preset is written outside the preset folder, and any copy left there by an earlier input
    // is deleted first, so the check below sees only this load's import.
    const auto file = h.elsewhere.getChildFile ("Fuzz" + PresetManager::extension);
    const auto imported = h.presetFolder.getChildFile (file.getFileName());
    imported.deleteFile();
    if (! file.replaceWithData (data, size))
        return "cannot write " + file.getFullPathName();

    auto& manager = h.processor->getPresetManager();
    const auto before = h.processor->getValueTreeState().state;
    manager.loadPresetFromFile (file);
    if (auto problem = checkProcessor (h, false); problem.isNotEmpty())
        return problem;

    const auto after = h.processor->getValueTreeState().state;
    // ValueTree comparison is by identity, so this is true only when the load replaced the state
    // tree with a new one, not when it changed properties in place.
    if (after != before)
    {
        // A replacing load must name the preset "Fuzz" after its file and set the current preset
        // directory property to the imported file's full path.
        if (manager.currentPreset.toString() != "Fuzz" || manager.currentPresetDirectory.toString() != imported.getFullPathName())
            return "a loaded preset is named \"" + manager.currentPreset.toString() + "\" at \""
                   + manager.currentPresetDirectory.toString() + "\"";
        if (! imported.existsAsFile())
            return "a loaded preset was not imported";
    }
    return {};
}
} // namespace tavrin::fuzz
