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

    explicit PresetManager (juce::AudioProcessorValueTreeState& state);
    ~PresetManager() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    juce::AudioProcessorValueTreeState& state;
    juce::ListenerList<Listener> listeners;
};
} // namespace tavrin
