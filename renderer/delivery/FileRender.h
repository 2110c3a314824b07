#pragma once

#include "cli/RenderOptions.h"

namespace tavrin::render
{
// The single-file and demo commands. Returns the exit status; errors are one line on stderr.
int runRender (const RenderOptions& options);
} // namespace tavrin::render
