#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// A path from the command line, relative to the working folder.
juce::File resolvePath (const juce::String& path);

// The same file, also through links.
bool sameFile (const juce::File& a, const juce::File& b);

// Throws RenderError when `output` cannot be written or would overwrite `input`. `what` names it
// in the message ("output", "report", "meter log", "plot").
void checkOutputPath (const juce::File& output, const juce::File* input, const juce::String& what);

// The folder `path` names, when it exists and is writable; else throws RenderError naming `what`.
juce::File existingFolder (const juce::String& path, const juce::String& what);
} // namespace tavrin::render
