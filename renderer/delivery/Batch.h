#pragma once

#include "cli/RenderOptions.h"

namespace tavrin::render
{
// Renders every input into the output folder under its own name (Ogg Vorbis inputs as .wav).
// A file that fails is reported on stderr and skipped; the others are still rendered. With
// --meter-log and --plot naming folders, each input gets NAME.csv and NAME.png there. Returns
// kExitDone when every file was delivered, kExitFailed when one failed, else kExitTargetNotMet
// when one missed its delivery target.
int runBatch (const RenderOptions& options);

// The output file for an input in batch mode.
juce::File batchOutputFor (const juce::File& input, const juce::File& folder);
} // namespace tavrin::render
