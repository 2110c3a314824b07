#pragma once

#include "RenderOptions.h"

namespace tavrin::render
{
// Exit status of a stream whose reader went away (a closed pipe).
constexpr int kExitOutputClosed = 4;

// Stream mode ("-" as the input or the output): PCM in, processed PCM out as it is made, one pass
// as the plug-in. Returns the exit status; errors are one line on stderr.
int runStream (const RenderOptions& options);
} // namespace tavrin::render
