#pragma once

#include "cli/RenderOptions.h"

namespace tavrin::render
{
// Stream mode ("-" as the input or the output): PCM in, processed PCM out as it is made, one pass
// as the plug-in. Returns the exit status; errors are one line on stderr.
int runStream (const RenderOptions& options);
} // namespace tavrin::render
