#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Side-chain analysis: meters, flags and the feedback values for the next step.
// Passes audio through unchanged until the stage is built.
struct SideChainAnalysis
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
