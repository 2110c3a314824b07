#pragma once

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

    // Lane: double steps the channels one after the other, LanePair both at once (same bits).
    template <class Lane = double>
    Stereo process (const Stereo& x) noexcept;

    // The bass attenuation factor of this step, per channel.
    Stereo attenuation {};

    std::array<Tdf2Coefficients, 4> lowPass {};
    std::array<Tdf2Coefficients, 4> highPass {};
    std::array<Tdf2PairCoefficients, 4> lowPassPairs {};    // the same, broadcast for LanePair steps
    std::array<Tdf2PairCoefficients, 4> highPassPairs {};
    double polarity = 1.0;
    bool setUp = false;

    Tdf2Cascade<4> lowBranch;
    Tdf2Cascade<4> highBranch;
    OnePoleLanes<> bassLevelSlow;
    OnePoleLanes<> trebleLevelSlow;
    OnePoleLanes<> trebleLevelFast;
    OnePoleLanes<> attenuationSmoother;

private:
    // The split's sections in the form the lane type steps with.
    template <class Lane>
    static const auto& sections (const std::array<Tdf2Coefficients, 4>& scalar, const std::array<Tdf2PairCoefficients, 4>& pairs) noexcept
    {
        if constexpr (std::is_same_v<Lane, double>)
            return scalar;
        else
            return pairs;
    }
};
} // namespace tavrin
