#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrin
{
// Lists, loads and tracks presets; the processor and the preset bar listen to it.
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
    static juce::File getDefaultDirectory();

    explicit PresetManager (juce::AudioProcessorValueTreeState& state);
    ~PresetManager() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    juce::StringArray getDefultPresets() const;
    juce::StringArray getUserPresets() const;

    void loadDefaultPreset (const juce::String& name);
    void loadPreset (const juce::String& name);
    void loadPresetFromFile (const juce::File& file);

    juce::Value currentPreset;
    juce::Value currentPresetDirectory;
    juce::Value isDefaultPreset;

private:
    juce::AudioProcessorValueTreeState& state;
    juce::ListenerList<Listener> listeners;
};
} // namespace tavrin
