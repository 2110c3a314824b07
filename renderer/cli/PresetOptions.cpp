/*
 * Builds the session a render starts from: a saved state blob is restored, a preset is loaded,
 * then the --set values are applied to a freshly made processor, whose state is serialised.
 * sessionStateFor hands that state to a render and turns an error into a thrown RenderError;
 * runSessionCommand serves the commands that need no audio, listing presets or printing or saving
 * the state. Each helper returns an empty string on success or a one-line error, and the first
 * error stops the chain before any later step runs.
 */
#include "cli/PresetOptions.h"

#include "cli/RenderOptions.h"
#include "RenderError.h"
#include "chain/ProcessorSettings.h"
#include "cli/ExitStatus.h"
#include "output/OutputPaths.h"
#include "processor/PluginProcessor.h"
#include "processor/StateIDs.h"
#include "processor/XmlText.h"

#include <iostream>

namespace tavrin::render
{
namespace
{
// Notes whether a load got as far as naming the current preset.
struct LoadWatcher : PresetManager::Listener
{
    // Registers on construction and unregisters in the destructor, so only notifications sent
    // while the watcher lives count, and the manager must outlive it.
    explicit LoadWatcher (PresetManager& m) : manager (m) { manager.addListener (this); }
    ~LoadWatcher() override { manager.removeListener (this); }
    // Any notification counts, whatever the name; a load that fails before naming a preset leaves
    // `loaded` false.
    void currentPresetChanged (const juce::String&) override { loaded = true; }

    PresetManager& manager;
    bool loaded = false;
};

// Checks before handing bytes to the processor: the file must exist and be readable, and the bytes
// must parse as XML whose root tag matches the preset tag in IDs, case ignored.
juce::String restoreState (TavrinQ7AudioProcessor& processor, const juce::String& path)
{
    const auto file = resolvePath (path);
    if (! file.existsAsFile())
        return "state file not found: " + file.getFullPathName();
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return "cannot read state file: " + file.getFullPathName();
    const auto xml = parseXmlFromBinary (data.getData(), (int) data.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (IDs::TAVRINQ9s_PRESET.toString()))
        return "not a TavrinQ7s session state: " + file.getFullPathName();
    // The parse above only checks the tag; the processor is given the same raw bytes.
    processor.setStateInformation (data.getData(), (int) data.getSize());
    return {};
}

// An explicit file wins over a name; a name is tried as a factory preset first, then as a user
// preset that must be both listed and present as NAME plus the extension in the default directory.
// Success is judged by the watcher, not by the load calls.
juce::String loadPreset (TavrinQ7AudioProcessor& processor, const PresetOptions& options)
{
    auto& manager = processor.getPresetManager();
    LoadWatcher watcher (manager);
    juce::File file;

    if (options.presetFile.isNotEmpty())
    {
        file = resolvePath (options.presetFile);
        if (! file.existsAsFile())
            return "preset file not found: " + file.getFullPathName();
        manager.loadPresetFromFile (file);
    }
    else if (manager.getDefaultPresets().contains (options.presetName))
    {
        manager.loadDefaultPreset (options.presetName);
    }
    else
    {
        // For a factory preset `file` stays empty, which is how the message below picks the name
        // instead of a path.
        file = PresetManager::getDefaultDirectory().getChildFile (options.presetName + PresetManager::extension);
        if (! manager.getUserPresets().contains (options.presetName) || ! file.existsAsFile())
            return "no such preset \"" + options.presetName + "\" (see --list-presets)";
        manager.loadPreset (options.presetName);
    }

    // For example, a file that loads but never names a preset yields "not a TavrinQ7s preset:
    // /full/path".
    if (! watcher.loaded)
        return "not a TavrinQ7s preset: " + (file == juce::File() ? options.presetName : file.getFullPathName());
    return {};
}
} // namespace

// Order matters: a restored state is overridden by a preset loaded after it, and the --set values,
// applied last, override both.
juce::String applySessionOptions (TavrinQ7AudioProcessor& processor, const PresetOptions& options,
                                  const std::vector<std::pair<juce::String, float>>& parameterValues)
{
    if (options.stateFile.isNotEmpty())
        if (auto error = restoreState (processor, options.stateFile); error.isNotEmpty())
            return error;
    if (options.presetName.isNotEmpty() || options.presetFile.isNotEmpty())
        if (auto error = loadPreset (processor, options); error.isNotEmpty())
            return error;
    applyParameterValues (processor, parameterValues);
    return {};
}

// A new processor each call, so the state holds only these options on top of the processor's
// defaults. On a failed write `state` is already filled, but the error is still returned.
juce::String buildSessionState (const RenderOptions& options, juce::MemoryBlock& state)
{
    TavrinQ7AudioProcessor processor;
    if (auto error = applySessionOptions (processor, options.presets, options.parameterValues); error.isNotEmpty())
        return error;
    processor.getStateInformation (state);

    if (options.presets.saveStateFile.isNotEmpty())
    {
        const auto file = resolvePath (options.presets.saveStateFile);
        if (file.isDirectory() || ! file.replaceWithData (state.getData(), state.getSize()))
            return "cannot write state file: " + file.getFullPathName();
    }
    return {};
}

// Only the preset, preset-file and state options or --save-state make a state here; --set values
// alone leave nullopt.
std::optional<juce::MemoryBlock> sessionStateFor (const RenderOptions& options)
{
    if (! options.presets.changesSession() && options.presets.saveStateFile.isEmpty())
        return std::nullopt;
    juce::MemoryBlock state;
    if (const auto error = buildSessionState (options, state); error.isNotEmpty())
        throw RenderError { error };
    return state;
}

// --save-state is a command of its own only without --demo and input paths; with them the render
// writes it through sessionStateFor.
bool isSessionCommand (const RenderOptions& options)
{
    const auto& p = options.presets;
    return p.listPresets || p.printState
           || (p.saveStateFile.isNotEmpty() && ! options.demo && options.inputPaths.isEmpty());
}

// --list-presets returns before any state is built, so other session options given with it are not
// applied or checked.
int runSessionCommand (const RenderOptions& options)
{
    auto fail = [] (const juce::String& message) {
        printError (message);
        return kExitFailed;
    };

    if (options.presets.listPresets)
    {
        TavrinQ7AudioProcessor processor;
        auto& manager = processor.getPresetManager();
        std::cout << "factory presets:\n";
        for (const auto& name : manager.getDefaultPresets())
            std::cout << "  " << name << "\n";
        std::cout << "user presets (" << PresetManager::getDefaultDirectory().getFullPathName() << "):\n";
        for (const auto& name : manager.getUserPresets())
            std::cout << "  " << name << "\n";
        return 0;
    }

    juce::MemoryBlock state;
    if (auto error = buildSessionState (options, state); error.isNotEmpty())
        return fail (error);

    if (options.presets.printState)
    {
        // A blob that does not parse prints an empty string.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        juce::XmlElement::TextFormat format;
        // Sets the line ending to a single "\n" rather than the format's default.
        format.newLineChars = "\n";
        std::cout << (xml != nullptr ? xml->toString (format) : juce::String()) << std::flush;
    }
    else if (! options.quiet)
        std::cerr << "wrote " << resolvePath (options.presets.saveStateFile).getFullPathName() << std::endl;
    return 0;
}
} // namespace tavrin::render
