#pragma once

#include "GUI.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TavrinQ7AudioProcessor;

// The plug-in's window: holds the main view and scales it as a whole to the window's width.
class TavrinQ7AudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int minimumWidth = 750;
    static constexpr int maximumWidth = 20000;

    explicit TavrinQ7AudioProcessorEditor (TavrinQ7AudioProcessor&);

    void paint (juce::Graphics&) override {}
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    GUI& getView() noexcept { return view; }

private:
    TavrinQ7AudioProcessor& processor;
    GUI view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavrinQ7AudioProcessorEditor)
};
