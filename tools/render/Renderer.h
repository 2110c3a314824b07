#pragma once

#include "RenderPass.h"

#include <optional>

namespace tavrin::render
{
// Throws RenderError when `output` cannot be written or would overwrite `input`. `what` names it
// in the message ("output", "report", "meter log", "plot").
void checkOutputPath (const juce::File& output, const juce::File* input, const juce::String& what);

// Delivers the source into the targets: renders it, measures the output and renders again with
// corrected trims until the loudness target and the ceiling hold or the pass limit is reached
// (one pass with --single-pass). The pass nearest the goal is put in place, and only when the
// whole render succeeded. `tags` go to outputs that carry them. Throws RenderError.
RenderResult renderSource (StereoSource& source, const juce::String& inputName, bool inputLossy,
                           const RenderTargets& targets, const RenderOptions& options,
                           const juce::MemoryBlock* sessionState, Progress& progress, const MediaTags& tags = {});

// Exit status of a render whose file was written but misses its delivery goal.
constexpr int kExitTargetNotMet = 3;

// Prints the one-line reason when a delivered render misses its goal; true when it did.
bool reportMissedTarget (const RenderResult& result, const juce::String& name);

// The session state that the preset and state options ask for (also written to --save-state),
// or nothing when they ask for none. Throws RenderError.
std::optional<juce::MemoryBlock> sessionStateFor (const RenderOptions& options);

// The single-file and demo commands. Returns the exit status; errors are one line on stderr.
int runRender (const RenderOptions& options);

// Prints "tavrinq7s-render: error: <message>" on stderr.
void printError (const juce::String& message);
} // namespace tavrin::render
