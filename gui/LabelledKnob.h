#pragma once

#include "OlventLabel.h"
#include "OlventRotarySlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// A knob attached to one of the external parameters, with its caption from the parameter
// tables. The owner adds both components and lays them out.
struct LabelledKnob
{
    // index into the parameter tables; withAccessibility gives the knob the parameter's
    // accessible title and description and makes it a focus container.
    LabelledKnob (juce::AudioProcessorValueTreeState& state, int index, bool withAccessibility);

    OlventRotarySlider slider;
    OlventLabel label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE (LabelledKnob)
};
