#pragma once

#include "cli/RenderOptions.h"

namespace tavrin::render
{
// Renders the rows of a batch: the inputs after -o DIR, or the rows of --manifest; with --shard
// only every N-th of them. A row that fails is reported on stderr (with its manifest line) and
// skipped; the others are still rendered. Every delivered output gets a sidecar, and --skip-done
// leaves a row whose output and sidecar match. With --meter-log and --plot naming folders, each
// output gets NAME.csv and NAME.png there. Returns kExitStopped when a stop signal came,
// kExitFailed when a row failed, else kExitTargetNotMet when one missed its delivery target,
// else kExitDone.
int runBatch (const RenderOptions& options);

// --summarize DIR...: the sidecars under the folders as one summary on stdout.
int runSummarize (const RenderOptions& options);
} // namespace tavrin::render
