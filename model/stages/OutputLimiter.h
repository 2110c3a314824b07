#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Output limiter: 19 kHz band limit, clipping section, look-ahead peak limiter, ceiling and master gains.
// Passes audio through unchanged until the stage is built.
struct OutputLimiter
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
