#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's one typeface, Roboto Regular from the embedded font data, made on first use.
juce::Typeface::Ptr getRoboto();

// Roboto at a point height.
juce::Font robotoFont (float points);
