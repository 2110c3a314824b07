#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Band compensators: oversampled peak measurement, excess values and per-channel followers.
// Passes audio through unchanged until the stage is built.
struct BandCompensators
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
