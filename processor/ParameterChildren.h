#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrin
{
// Adds a "PARAM" child holding the current value for every parameter of `state` that `tree`
// does not mention, so that replacing the state with `tree` leaves those parameters as they are
// (the value tree state would otherwise reset them to their defaults).
void addMissingParameterChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
} // namespace tavrin
