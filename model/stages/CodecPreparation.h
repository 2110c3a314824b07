#pragma once

#include "../dsp/Stereo.h"

namespace tavrin
{
// Codec preparation: mono bass, codec low-pass, HF smoothing, bass balance, codec equaliser.
// Passes audio through unchanged until the stage is built.
struct CodecPreparation
{
    void initialize() noexcept {}

    Stereo process (const Stereo& x) noexcept { return x; }
};
} // namespace tavrin
