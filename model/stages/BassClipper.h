#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Look-ahead bass clipper and delayed, weighted band sum.
// Passes audio through unchanged until the stage is built.
struct BassClipper
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
