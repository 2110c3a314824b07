#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace tavrin
{
// Lists, loads, saves and tracks presets; the processor and the preset bar listen to it.
// Message thread only.
class PresetManager : private juce::ValueTree::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetLoadingStarted() {}
        virtual void presetLoadingFinished() {}
        virtual void currentPresetChanged (const juce::String& name) = 0;
    };

    static const juce::String extension;

    // Factory preset name -> embedded XML text.
    static const std::map<juce::String, juce::String>& defaultPresets();

    // The user preset folder. Starts as the platform's folder, or the folder named by the
    // environment variable TAVRINQ7S_PRESET_DIR when that is set; tests redirect it.
    static juce::File getDefaultDirectory();
    static void setDefaultDirectory (const juce::File& folder);

    explicit PresetManager (juce::AudioProcessorValueTreeState& state);
    ~PresetManager() override;

    // Listeners are told in the order they were added; adding one twice has no effect.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    juce::StringArray getDefaultPresets() const;
    juce::StringArray getUserPresets() const;

    void loadDefaultPreset (const juce::String& name);
    void loadPreset (const juce::String& name);
    void loadPresetFromFile (const juce::File& file);
    void loadPresetFromValueTree (juce::ValueTree& preset, const juce::File& file, bool isDefault);

    // Writes the whole state into `file` and makes it the current user preset, named after the
    // file. Announces no change to the listeners. False, with nothing changed, for a file
    // without a name.
    bool savePresetToFile (const juce::File& file);

    // Bound to "currentPreset", "currentPresetDirectory" and "isDefaultPreset" of the state tree.
    juce::Value currentPreset;
    juce::Value currentPresetDirectory;
    juce::Value isDefaultPreset;

private:
    void connectValuesToState();
    void valueTreeRedirected (juce::ValueTree& tree) override;

    template <typename Callback>
    void notifyListeners (Callback&& callback);

    juce::AudioProcessorValueTreeState& state;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace tavrin
