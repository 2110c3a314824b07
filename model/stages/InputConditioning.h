#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Input conditioning: start-up ramp, target ratio, dither, 25 Hz high-pass, shelf, 18.5 kHz low-pass.
// Passes audio through unchanged until the stage is built.
struct InputConditioning
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
