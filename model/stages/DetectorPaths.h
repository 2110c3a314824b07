#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Detector paths, freeze gate and band analysis.
// Passes audio through unchanged until the stage is built.
struct DetectorPaths
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
