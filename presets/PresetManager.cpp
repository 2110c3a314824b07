#include "PresetManager.h"

namespace tavrin
{
const juce::String PresetManager::extension { ".tprst" };

juce::File PresetManager::getDefaultDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("OlventAudio/TavrinQ7s/Presets");
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& s) : state (s)
{
    currentPreset.referTo (state.state.getPropertyAsValue ("currentPreset", nullptr));
    currentPresetDirectory.referTo (state.state.getPropertyAsValue ("currentPresetDirectory", nullptr));
    isDefaultPreset.referTo (state.state.getPropertyAsValue ("isDefaultPreset", nullptr));
    state.state.addListener (this);
}

juce::StringArray PresetManager::getDefultPresets() const { return {}; }
juce::StringArray PresetManager::getUserPresets() const { return {}; }
void PresetManager::loadDefaultPreset (const juce::String&) {}
void PresetManager::loadPreset (const juce::String&) {}
void PresetManager::loadPresetFromFile (const juce::File&) {}

PresetManager::~PresetManager()
{
    state.state.removeListener (this);
}

void PresetManager::addListener (Listener* listener)
{
    listeners.add (listener);
}

void PresetManager::removeListener (Listener* listener)
{
    listeners.remove (listener);
}
} // namespace tavrin
