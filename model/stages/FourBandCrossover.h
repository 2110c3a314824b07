#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Four-band crossover at 120, 880 and 5500 Hz.
// Passes audio through unchanged until the stage is built.
struct FourBandCrossover
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
