#pragma once

#include "../../Bands.h"
#include "../../dsp/AttackReleaseFollower.h"

#include <array>

namespace tavrin
{
constexpr std::size_t kSlowLevelFollowers = 8;

// Eight slow followers of the band peaks: for each band its own peak and the loudest of the
// other three. Each output is the scaled input limited to +-1.0125 times its follower, the
// material of the drive feedback values.
struct SlowLevelFollowers
{
    // bandPeaks: the larger channel magnitude of each band. Returns f_1 .. f_8.
    const std::array<double, kSlowLevelFollowers>& process (const std::array<double, kBands>& bandPeaks) noexcept;
    // The same, two followers at a time with selections by compare masks: bit-identical.
    const std::array<double, kSlowLevelFollowers>& processPacked (const std::array<double, kBands>& bandPeaks) noexcept;

    void reset() noexcept;

    std::array<AttackReleaseFollower, kSlowLevelFollowers> followers {};
    std::array<double, kSlowLevelFollowers> outputs {};
};
} // namespace tavrin
