#pragma once

#include "../../dsp/LaneSections.h"
#include "../../dsp/PeakingFilter.h"
#include "../../dsp/Stereo.h"

#include <array>

namespace tavrin
{
// Two 1 dB cuts in series (250 Hz, 100 Hz wide; 4.5 kHz, 2 kHz wide). Both run on every
// sample; the caller decides whether their output is used. The cuts never change: they are
// designed once by initialize() and then run as one two-section cascade.
struct CodecEqualiser
{
    void initialize() noexcept;

    // Lane: double steps the channels one after the other, LanePair both at once (same bits).
    template <class Lane = double>
    Stereo process (const Stereo& x) noexcept;

    PeakingEqState lowCut;        // the designs
    PeakingEqState presenceCut;

private:
    std::array<Tdf2Coefficients, 2> sections {};
    std::array<Tdf2PairCoefficients, 2> sectionPairs = inLanes<LanePair> (std::array<Tdf2Coefficients, 2> {});
    Tdf2Cascade<2> cuts;
};
} // namespace tavrin
