#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TavrinQ7AudioProcessor;

// The plug-in's editor window.
class TavrinQ7AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TavrinQ7AudioProcessorEditor (TavrinQ7AudioProcessor&);

    void paint (juce::Graphics&) override;

private:
    TavrinQ7AudioProcessor& processor;
    juce::GenericAudioProcessorEditor generic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavrinQ7AudioProcessorEditor)
};
