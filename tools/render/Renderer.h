#pragma once

#include "Progress.h"
#include "RenderOptions.h"
#include "RenderResult.h"
#include "StereoSource.h"

#include <optional>

namespace tavrin::render
{
// Where one render writes; the meter log and the plot are optional.
struct RenderTargets
{
    juce::File audio;
    juce::File meterLog;
    juce::File plot;
};

// Throws RenderError when `output` cannot be written or would overwrite `input`. `what` names it
// in the message ("output", "report", "meter log", "plot").
void checkOutputPath (const juce::File& output, const juce::File* input, const juce::String& what);

// Streams the source through the processor into the targets, converting to 48 kHz and back and
// aligning as the options say. The processor starts from `sessionState` when given (the state
// that --state and the preset options produced), then takes the --set values. Everything is
// written to temporary files and put in place only when the whole render succeeded. Throws
// RenderError.
RenderResult renderSource (StereoSource& source, const juce::String& inputName, bool inputLossy,
                           const RenderTargets& targets, const RenderOptions& options,
                           const juce::MemoryBlock* sessionState, Progress& progress);

// The session state that the preset and state options ask for (also written to --save-state),
// or nothing when they ask for none. Throws RenderError.
std::optional<juce::MemoryBlock> sessionStateFor (const RenderOptions& options);

// The single-file and demo commands. Returns the exit status; errors are one line on stderr.
int runRender (const RenderOptions& options);

// Prints "tavrinq7s-render: error: <message>" on stderr.
void printError (const juce::String& message);
} // namespace tavrin::render
