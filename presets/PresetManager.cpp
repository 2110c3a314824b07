/*
 * Keeps the user preset folder, the embedded factory presets and three Values bound to state-tree
 * properties. Names, files and embedded text all end up in loadPresetFromValueTree. It keeps the
 * session's view settings, replaces the processor state and tells listeners in the order started,
 * finished, changed. A user file loaded from another folder is copied into the preset folder. The
 * folder is one static object read by getDefaultDirectory and overwritten by setDefaultDirectory.
 */
#include "PresetManager.h"

#include "../processor/ParameterChildren.h"
#include "../processor/StateIDs.h"
#include "../processor/XmlText.h"
#include "PresetFileStore.h"

#include <BinaryData.h>

namespace tavrin
{
namespace
{
constexpr const char* kPresetFolderVariable = "TAVRINQ7S_PRESET_DIR";
// Stamped into the state on every save.
const juce::String kSavedPresetVersion { JucePlugin_VersionString };

juce::File platformPresetFolder()
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #if JUCE_MAC
    base = base.getChildFile ("Application Support");
   #endif
    return base.getChildFile ("OlventAudio").getChildFile ("TavrinQ7s").getChildFile ("Presets");
}

juce::File& presetFolder()
{
    // Runs once, on the first call. The environment variable is read only then, and a relative
    // value resolves against the working directory at that moment.
    static juce::File folder = [] {
        const auto overridden = juce::SystemStats::getEnvironmentVariable (kPresetFolderVariable, {});
        return overridden.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (overridden)
                                       : platformPresetFolder();
    }();
    return folder;
}

// A name that could reach outside the preset folder.
bool escapesFolder (const juce::String& name)
{
    // Also refuses names merely containing "..", such as "a..b".
    return name.containsAnyOf ("/\\") || name.contains ("..");
}

void loadTreeFromXml (PresetManager& manager, const juce::XmlElement* xml, const juce::File& file, bool isDefault)
{
    // A parse failure or an invalid tree is dropped silently, before any listener is told.
    if (xml == nullptr)
        return;
    auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.isValid())
        manager.loadPresetFromValueTree (tree, file, isDefault);
}
} // namespace

const juce::String PresetManager::extension { ".tprst" };

const std::map<juce::String, juce::String>& PresetManager::defaultPresets()
{
    // Built once. Only resources ending in the extension count, keyed without it: "X.tprst"
    // becomes "X". A later resource with the same key replaces an earlier one.
    static const auto presets = [] {
        std::map<juce::String, juce::String> texts;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        {
            const juce::String fileName (BinaryData::originalFilenames[i]);
            if (! fileName.endsWith (extension))
                continue;
            int size = 0;
            if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size))
                texts[fileName.dropLastCharacters (extension.length())] = juce::String::fromUTF8 (data, size);
        }
        return texts;
    }();
    return presets;
}

juce::File PresetManager::getDefaultDirectory()
{
    return presetFolder();
}

void PresetManager::setDefaultDirectory (const juce::File& folder)
{
    presetFolder() = folder;
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& s) : state (s)
{
    const auto folder = getDefaultDirectory();
    // The folder is created up front so that listing and import find it. A failure here is not
    // reported.
    if (! folder.isDirectory())
        folder.createDirectory();
    connectValuesToState();
    // Registering as a listener lets valueTreeRedirected rebind the Values whenever replaceState
    // swaps the tree.
    state.state.addListener (this);
}

PresetManager::~PresetManager()
{
    state.state.removeListener (this);
}

void PresetManager::connectValuesToState()
{
    currentPreset.referTo (state.state.getPropertyAsValue (IDs::currentPreset, nullptr));
    currentPresetDirectory.referTo (state.state.getPropertyAsValue (IDs::currentPresetDirectory, nullptr));
    isDefaultPreset.referTo (state.state.getPropertyAsValue (IDs::isDefaultPreset, nullptr));
}

void PresetManager::valueTreeRedirected (juce::ValueTree&)
{
    // Without rebinding, the three Values would keep reading and writing the properties of the
    // replaced tree.
    connectValuesToState();
}

void PresetManager::addListener (Listener* listener)
{
    listeners.add (listener);
}

void PresetManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

// In the order of adding; a listener removed by an earlier one is skipped.
template <typename Callback>
void PresetManager::notifyListeners (Callback&& callback)
{
    // Iterating over a snapshot lets callbacks add or remove listeners; the contains() test skips
    // those removed during the pass.
    const auto snapshot = listeners.getListeners();
    for (auto* l : snapshot)
        if (listeners.contains (l))
            callback (*l);
}

juce::StringArray PresetManager::getDefaultPresets() const
{
    juce::StringArray names;
    for (const auto& entry : defaultPresets())
        names.add (entry.first);
    // true sorts case-insensitively.
    names.sort (true);
    return names;
}

juce::StringArray PresetManager::getUserPresets() const
{
    juce::StringArray names;
    const auto folder = getDefaultDirectory();
    if (! folder.isDirectory())
        return names;
    // Non-recursive; only files with the preset extension are listed.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + extension))
        names.add (file.getFileNameWithoutExtension());
    names.sort (true);
    return names;
}

void PresetManager::loadDefaultPreset (const juce::String& name)
{
    const auto& presets = defaultPresets();
    const auto it = presets.find (name);
    if (it == presets.end())
        return;
    const auto xml = juce::parseXML (it->second);
    // Factory presets have no file, so an empty File is passed.
    loadTreeFromXml (*this, xml.get(), {}, true);
}

void PresetManager::loadPreset (const juce::String& name)
{
    if (name.isEmpty() || escapesFolder (name))
        return;
    loadPresetFromFile (getDefaultDirectory().getChildFile (name + extension));
}

void PresetManager::loadPresetFromFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return;
    const auto xml = parseXmlText (data.getData(), data.getSize());
    loadTreeFromXml (*this, xml.get(), file, false);
}

void PresetManager::loadPresetFromValueTree (juce::ValueTree& preset, const juce::File& file, bool isDefault)
{
    // A tree of any other type is ignored before listeners are told anything.
    if (preset.getType() != IDs::TAVRINQ9s_PRESET)
        return;

    notifyListeners ([] (Listener& l) { l.presetLoadingStarted(); });

    // The view settings belong to the session, not to the preset.
    const auto current = state.state;
    // The current session's values are written into the preset first, so replaceState keeps them
    // instead of taking the preset's.
    preset.setProperty (IDs::sizeRatio, (double) current.getProperty (IDs::sizeRatio), nullptr);
    preset.setProperty (IDs::selectedTab, (int) current.getProperty (IDs::selectedTab), nullptr);
    preset.setProperty (IDs::bypassToggle, (bool) current.getProperty (IDs::bypassToggle), nullptr);
    preset.setProperty (IDs::levelsToggleA, (bool) current.getProperty (IDs::levelsToggleA), nullptr);
    preset.setProperty (IDs::levelsToggleB, (bool) current.getProperty (IDs::levelsToggleB), nullptr);

    addMissingParameterChildren (preset, state);
    state.replaceState (preset);

    // By now the bound Values refer to the new tree, so the assignments below write into the
    // loaded preset's properties.
    notifyListeners ([] (Listener& l) { l.presetLoadingFinished(); });

    isDefaultPreset = isDefault;
    if (isDefault)
    {
        // A factory preset names itself through its own currentPreset property; the directory
        // Value is left as the tree had it.
        currentPreset = preset.getProperty (IDs::currentPreset).toString();
    }
    else
    {
        // A file from another folder is imported into the preset folder.
        const auto target = getDefaultDirectory().getChildFile (file.getFileName());
        // An existing file of that name in the folder is never overwritten. The names then point
        // at the loaded file, which is the folder's own file when it was loaded from there.
        if (PresetFileStore::exists (target))
        {
            currentPreset = file.getFileNameWithoutExtension();
            currentPresetDirectory = file.getFullPathName();
        }
        else
        {
            // A copy happens only when the source path differs from the target (ignoring case),
            // the source exists and the target was cleared. The copy's result is not checked, and
            // the names below point at the target either way.
            if (! file.getFullPathName().equalsIgnoreCase (target.getFullPathName()) && PresetFileStore::exists (file)
                && PresetFileStore::remove (target))
                PresetFileStore::copy (file, target);
            currentPreset = target.getFileNameWithoutExtension();
            currentPresetDirectory = target.getFullPathName();
        }
    }

    const auto name = currentPreset.toString();
    // The name is read once, after all state changes, and shared by every listener.
    notifyListeners ([&name] (Listener& l) { l.currentPresetChanged (name); });
}

bool PresetManager::savePresetToFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    const auto name = file.getFileNameWithoutExtension();
    // A path such as "/dir/.tprst" has an empty name and is refused before anything changes.
    if (name.isEmpty())
        return false;

    currentPreset = name;
    currentPresetDirectory = file.getFullPathName();
    isDefaultPreset = false;
    // Set in the live state before copyState so that the written XML carries the version; it also
    // stays in the state.
    state.state.setProperty (IDs::version, kSavedPresetVersion, nullptr);

    // copyState brings the parameter values into the tree before it is written.
    if (auto xml = state.copyState().createXml())
        xml->writeTo (file);
    return true;
}
} // namespace tavrin
