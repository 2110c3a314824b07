#pragma once

#include "../../dsp/PeakingFilter.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// Two 1 dB cuts in series (250 Hz, 100 Hz wide; 4.5 kHz, 2 kHz wide). Both run on every
// sample; the caller decides whether their output is used.
struct CodecEqualiser
{
    void initialize() noexcept;

    Stereo process (const Stereo& x) noexcept;

    PeakingEqState lowCut;
    PeakingEqState presenceCut;
};
} // namespace tavrin
