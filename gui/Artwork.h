#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The embedded SVG artwork; null when the data does not parse.
std::unique_ptr<juce::Drawable> createEmblemDrawable();
std::unique_ptr<juce::Drawable> createWordmarkDrawable();
