#include "PresetManager.h"

namespace tavrin
{
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& s) : state (s)
{
    state.state.addListener (this);
}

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
