#pragma once

#include "cli/RenderOptions.h"

namespace tavrin::render
{
// The single-file and demo commands. Returns the exit status; errors are one line on stderr.
int runRender (const RenderOptions& options);

// Throws RenderError when the output's extension names no format this build can write.
void checkOutputFormat (const juce::File& output);
} // namespace tavrin::render
