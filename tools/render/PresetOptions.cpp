/*
 * Handles the session part of the command line: options that pick a saved state, a preset or a
 * preset file, and options that save, print or list the result. parsePresetOption fills a
 * PresetOptions one argument at a time for the main parser. applySessionOptions then brings a
 * processor to the requested session in a fixed order: restored state first, then the preset, then
 * each --set value. buildSessionState runs that on a fresh processor, captures its state and
 * writes it to disk if asked. runSessionCommand uses it for the commands that finish without
 * rendering audio, and relative paths are resolved against the working directory throughout.
 */
#include "PresetOptions.h"

#include "RenderOptions.h"
#include "processor/PluginProcessor.h"
#include "processor/StateIDs.h"
#include "processor/XmlText.h"

#include <iostream>

namespace tavrin::render
{
namespace
{
// A relative path is joined to the current working directory, so "presets/a.xml" run from /home/u
// names /home/u/presets/a.xml; an absolute path is kept as given.
juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Notes whether a load got as far as naming the current preset.
struct LoadWatcher : PresetManager::Listener
{
    // Registers itself on construction and unregisters in the destructor, so it must not outlive
    // the manager; loadPreset keeps it on the stack for one load only.
    explicit LoadWatcher (PresetManager& m) : manager (m) { manager.addListener (this); }
    ~LoadWatcher() override { manager.removeListener (this); }
    // Any name change counts as a successful load. A load that fails without naming a preset
    // leaves loaded false, and loadPreset turns that into an error.
    void currentPresetChanged (const juce::String&) override { loaded = true; }

    PresetManager& manager;
    bool loaded = false;
};

// Returns an empty string on success, else a message naming the resolved path. The bytes are
// parsed only to check the root tag; the raw bytes, not the parsed XML, are then handed to
// setStateInformation.
juce::String restoreState (TavrinQ7AudioProcessor& processor, const juce::String& path)
{
    const auto file = resolve (path);
    if (! file.existsAsFile())
        return "state file not found: " + file.getFullPathName();
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return "cannot read state file: " + file.getFullPathName();
    const auto xml = parseXmlFromBinary (data.getData(), (int) data.getSize());
    // The tag comparison ignores case, and data that yields no XML element is refused the same way
    // as a wrong tag.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (IDs::TAVRINQ9s_PRESET.toString()))
        return "not a TavrinQ7s session state: " + file.getFullPathName();
    processor.setStateInformation (data.getData(), (int) data.getSize());
    return {};
}

// Tries three sources in turn: an explicit preset file, then a factory preset by name, then a user
// preset in the default directory. Returns an empty string on success.
juce::String loadPreset (TavrinQ7AudioProcessor& processor, const PresetOptions& options)
{
    auto& manager = processor.getPresetManager();
    // Constructed before any load, so the name change fired during the load is seen; its
    // destructor removes it on every return path.
    LoadWatcher watcher (manager);
    juce::File file;

    if (options.presetFile.isNotEmpty())
    {
        file = resolve (options.presetFile);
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
        // A user preset needs both the manager's list and the file on disk; the name Foo is looked
        // up as Foo plus the preset extension in the default directory.
        file = PresetManager::getDefaultDirectory().getChildFile (options.presetName + PresetManager::extension);
        if (! manager.getUserPresets().contains (options.presetName) || ! file.existsAsFile())
            return "no such preset \"" + options.presetName + "\" (see --list-presets)";
        manager.loadPreset (options.presetName);
    }

    // file stays default-constructed for a factory preset, so the message then shows the preset
    // name instead of a path.
    if (! watcher.loaded)
        return "not a TavrinQ7s preset: " + (file == juce::File() ? options.presetName : file.getFullPathName());
    return {};
}
} // namespace

// Looks only at args[i]. For an option with a value it advances i past the value, so the caller's
// loop resumes after it; for anything it does not own it returns notHandled and leaves i, o and
// error untouched.
OptionResult parsePresetOption (const juce::StringArray& args, int& i, PresetOptions& o, juce::String& error)
{
    const auto& a = args[i];
    if (a == "--list-presets")
        o.listPresets = true;
    else if (a == "--print-state")
        o.printState = true;
    else if (a == "--preset" || a == "--preset-file" || a == "--state" || a == "--save-state")
    {
        // A missing or empty value fails, e.g. --preset as the last argument or --preset "".
        if (i + 1 >= args.size() || args[i + 1].isEmpty())
        {
            error = a + " needs a value";
            return OptionResult::failed;
        }
        const auto value = args[++i];
        // Binds the one field this option writes, so the duplicate check below covers all four
        // options alike.
        auto& target = a == "--preset" ? o.presetName
                     : a == "--preset-file" ? o.presetFile
                     : a == "--state" ? o.stateFile
                                      : o.saveStateFile;
        // Repeating an option fails instead of letting the later value win.
        if (target.isNotEmpty())
        {
            error = a + " given twice";
            return OptionResult::failed;
        }
        target = value;
        // Checked after storing, so the error is raised at whichever of the two options comes
        // second.
        if (o.presetName.isNotEmpty() && o.presetFile.isNotEmpty())
        {
            error = "--preset and --preset-file cannot be combined";
            return OptionResult::failed;
        }
    }
    else
        return OptionResult::notHandled;
    return OptionResult::handled;
}

juce::String presetUsageText()
{
    return "\n"
           "Session (applied in this order: --state, the preset, then --set):\n"
           "  --state FILE        start from a saved session state\n"
           "  --preset NAME       load a factory preset, or a user preset from the preset folder\n"
           "  --preset-file FILE  load a preset file (imported into the preset folder, as the\n"
           "                      plug-in does)\n"
           "  --save-state FILE   write the resulting session state (no paths needed)\n"
           "  --print-state       print the resulting state as XML and exit\n"
           "  --list-presets      list the factory presets, then the user presets\n"
           "The preset folder can be changed with the environment variable TAVRINQ7S_PRESET_DIR.\n";
}

// Order matters: the state is restored first, a preset then overrides it, and --set values go last
// so they win over both. Each value is in plain units and converted to 0..1 through the
// parameter's range; an ID the value tree does not know is skipped.
juce::String applySessionOptions (TavrinQ7AudioProcessor& processor, const PresetOptions& options,
                                  const std::vector<std::pair<juce::String, float>>& parameterValues)
{
    if (options.stateFile.isNotEmpty())
        if (auto error = restoreState (processor, options.stateFile); error.isNotEmpty())
            return error;
    if (options.presetName.isNotEmpty() || options.presetFile.isNotEmpty())
        if (auto error = loadPreset (processor, options); error.isNotEmpty())
            return error;
    for (const auto& [id, value] : parameterValues)
        if (auto* p = processor.getValueTreeState().getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    return {};
}

// Uses a fresh processor, so the captured state comes from the options alone. The state is
// captured before the write; a path that is a directory or cannot be replaced returns an error.
juce::String buildSessionState (const RenderOptions& options, juce::MemoryBlock& state)
{
    TavrinQ7AudioProcessor processor;
    if (auto error = applySessionOptions (processor, options.presets, options.parameterValues); error.isNotEmpty())
        return error;
    processor.getStateInformation (state);

    if (options.presets.saveStateFile.isNotEmpty())
    {
        const auto file = resolve (options.presets.saveStateFile);
        if (file.isDirectory() || ! file.replaceWithData (state.getData(), state.getSize()))
            return "cannot write state file: " + file.getFullPathName();
    }
    return {};
}

// True for --list-presets, for --print-state, or for --save-state given with neither --demo nor
// input paths; a --save-state beside a render is left to the render path.
bool isSessionCommand (const RenderOptions& options)
{
    const auto& p = options.presets;
    return p.listPresets || p.printState
           || (p.saveStateFile.isNotEmpty() && ! options.demo && options.inputPaths.isEmpty());
}

// Returns the exit status: 0 when done, 1 with a message on stderr. --list-presets takes
// precedence and needs no state; otherwise the state is built, and saved if asked, before anything
// is printed.
int runSessionCommand (const RenderOptions& options)
{
    auto fail = [] (const juce::String& message) {
        std::cerr << "tavrinq7s-render: error: " << message << std::endl;
        return 1;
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

    // The XML goes to stdout with a plain newline on every platform, and an unreadable state
    // prints nothing; without --print-state the command only saved the state, so the written path
    // is reported on stderr unless --quiet.
    if (options.presets.printState)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";
        std::cout << (xml != nullptr ? xml->toString (format) : juce::String()) << std::flush;
    }
    else if (! options.quiet)
        std::cerr << "wrote " << resolve (options.presets.saveStateFile).getFullPathName() << std::endl;
    return 0;
}
} // namespace tavrin::render
