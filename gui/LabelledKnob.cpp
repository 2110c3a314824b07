/*
 * Builds a knob from one row of the external parameter tables, so the caption, the optional
 * accessible title and description, the value suffix and the attached parameter ID all come from
 * the same index, which must be in range for every table.
 */
#include "LabelledKnob.h"

#include "../processor/ExternalParameters.h"
#include "OlventColours.h"

LabelledKnob::LabelledKnob (juce::AudioProcessorValueTreeState& state, int index, bool withAccessibility)
    : label (juce::StringArray (tavrin::tavParamLabels[(size_t) index]), olventColours::brightGrey, 15.0f)
{
    if (withAccessibility)
    {
        slider.setTitle (tavrin::tavParamIDs[(size_t) index]);
        slider.setDescription (tavrin::tavAccessibilityDescriptions[(size_t) index]);
        slider.setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    }
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextValueSuffix (tavrin::tavParamSuffix[(size_t) index]);
    // No text box is used because the rotary look-and-feel draws the formatted value, suffix
    // included, inside the knob.
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::thumbColourId, olventColours::blue);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        state, tavrin::tavParamIDs[(size_t) index], slider);
}
