#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// The renderer's exit statuses (the usage text explains them to users).
enum ExitStatus : int
{
    kExitDone = 0,
    kExitFailed = 1,         // a render failed
    kExitBadSetup = 2,       // bad command line or setup
    kExitTargetNotMet = 3,   // written, but the delivery target was not met
    kExitOutputClosed = 4,   // a stream's reader went away
    kExitStopped = 5         // stopped by SIGTERM or SIGINT
};

struct RenderResult;

// Prints "tavrinq7s-render: stopped by SIGTERM: <what became of the output>" on stderr.
void reportStopped (const juce::String& outcome);

// Prints "tavrinq7s-render: error: <message>" on stderr.
void printError (const juce::String& message);

// Prints the one-line reason when a delivered render misses its goal; true when it did.
bool reportMissedTarget (const RenderResult& result, const juce::String& name);
} // namespace tavrin::render
