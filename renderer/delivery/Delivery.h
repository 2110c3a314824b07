#pragma once

#include "delivery/DeliveryTrims.h"
#include "delivery/RenderPass.h"

namespace tavrin::render
{
// A delivery before its passes: its goal from --target and --ceiling, else the --standard's
// figures, else the processor's own (`parameters`), and where each came from.
DeliveryOutcome outcomeFor (const RenderOptions& options, const DeliveryGoal& parameters);

// Delivers the source into the targets: renders it, measures the output and renders again with
// corrected trims until the loudness target and the ceiling hold or the pass limit is reached
// (one pass with --single-pass). The pass nearest the goal is put in place, and only when the
// whole render succeeded. `tags` go to outputs that carry them. Throws RenderError.
RenderResult deliver (StereoSource& source, const juce::String& inputName, bool inputLossy, const RenderTargets& targets,
                      const RenderOptions& options, const juce::MemoryBlock* sessionState, Progress& progress,
                      const MediaTags& tags = {});
} // namespace tavrin::render
