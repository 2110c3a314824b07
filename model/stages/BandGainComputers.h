#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Band gain computers, bands 2, 3, 4 then 1.
// Passes audio through unchanged until the stage is built.
struct BandGainComputers
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
