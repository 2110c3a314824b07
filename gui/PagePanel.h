#pragma once

#include <juce_graphics/juce_graphics.h>

// A softblack panel of a page with its title centred 10 pixels inside its top edge; the title
// box is at most titleLimit - 20 pixels high.
void drawPagePanel (juce::Graphics&, juce::Rectangle<int> panel, const juce::String& title, int titleLimit);
