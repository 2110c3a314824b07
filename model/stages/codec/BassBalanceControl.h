#pragma once

#include "../../Numerics.h"
#include "../../dsp/LaneSections.h"
#include "../../dsp/OnePole.h"
#include "../../dsp/Stereo.h"
#include "../../dsp/Tdf2Section.h"

#include <array>

namespace tavrin
{
// Splits the audio at 100 Hz (Linkwitz-Riley, 12 dB per octave) and turns the bass band down
// by a slowly smoothed factor R >= 1 whenever its level exceeds that of the band above. The
// result is the crossover's all-pass sum at half amplitude, 0.5 * (lo / R + hi).
struct BassBalanceControl
{
    // Designs the split; the first set-up also clears the filter states.
    void initialize() noexcept;

    // The numeric policy's lane type steps the channels (LanePair: both at once, same bits); the
    // fast policy leaves out the split's trailing pass-through sections.
    template <class Numerics = ExactNumerics>
    Stereo process (const Stereo& x) noexcept;

    // The bass attenuation factor of this step, per channel.
    Stereo attenuation {};

    std::array<Tdf2Coefficients, 4> lowPass {};
    std::array<Tdf2Coefficients, 4> highPass {};
    std::array<Tdf2PairCoefficients, 4> lowPassPairs {};    // the same, broadcast for LanePair steps
    std::array<Tdf2PairCoefficients, 4> highPassPairs {};
    std::size_t lowPassInUse = 4;     // sections before the trailing pass-through ones
    std::size_t highPassInUse = 4;
    double polarity = 1.0;
    bool setUp = false;

    Tdf2Cascade<4> lowBranch;
    Tdf2Cascade<4> highBranch;
    OnePoleLanes<> bassLevelSlow;
    OnePoleLanes<> trebleLevelSlow;
    OnePoleLanes<> trebleLevelFast;
    OnePoleLanes<> attenuationSmoother;
};
} // namespace tavrin
