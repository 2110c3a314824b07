#include "PluginEditor.h"

#include "../processor/PluginProcessor.h"

TavrinQ7AudioProcessorEditor::TavrinQ7AudioProcessorEditor (TavrinQ7AudioProcessor& p)
    : AudioProcessorEditor (p), processor (p), generic (p)
{
    addAndMakeVisible (generic);
    setSize (1000, 710);
    generic.setBounds (getLocalBounds().withTrimmedTop (40));
}

void TavrinQ7AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.drawText ("TavrinQ7s", getLocalBounds().removeFromTop (40), juce::Justification::centred);
}
