#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrin
{
// Prepares `tree` to replace the state of `state`. A parameter that `tree` does not mention, or
// whose "value" is not a finite number, gets a "PARAM" child holding its current value, so that
// the replacement leaves it as it is (the value tree state would otherwise reset it to its
// default, or take the NaN). Other values are brought into the parameter's range and onto its
// steps, as the parameter itself would, so that the tree says what runs.
void addMissingParameterChildren (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& state);
} // namespace tavrin
