#pragma once

#include <juce_core/juce_core.h>

// Splits a caption at every space; three words become two lines: the first two words, then the third.
juce::StringArray getStringWords (const juce::String& text);
