#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Frame stage: 1024-sample frames through the 20 kHz elliptic low-pass, played out one frame late.
// Passes audio through unchanged until the stage is built.
struct FrameStage
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
