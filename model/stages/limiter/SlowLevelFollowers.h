#pragma once

#include "../../Bands.h"
#include "../../dsp/AttackReleaseFollower.h"
#include "../../dsp/LanePair.h"

#include <array>

namespace tavrin
{
constexpr std::size_t kSlowLevelFollowers = 8;

// Eight slow followers of the band peaks: for each band its own peak and the loudest of the
// other three. Each output is the scaled input limited to +-1.0125 times its follower, the
// material of the drive feedback values.
struct SlowLevelFollowers
{
    // bandPeaks: the larger channel magnitude of each band. Returns f_1 .. f_8. Lane = double
    // steps the followers one at a time, LanePair two at once (same bits).
    template <class Lane = double>
    const std::array<double, kSlowLevelFollowers>& process (const std::array<double, kBands>& bandPeaks) noexcept;

    void reset() noexcept;

    std::array<double, kSlowLevelFollowers> followers {};   // the attack/release followers' states
    std::array<double, kSlowLevelFollowers> outputs {};
};
} // namespace tavrin
