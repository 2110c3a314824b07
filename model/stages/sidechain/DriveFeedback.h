#pragma once

#include "../../Bands.h"
#include "../../dsp/HoldReleaseFollower.h"

#include <array>

namespace tavrin
{
// The drive feedback value D_k of each band: the slowly held ratio of a band's own level to
// the loudest other band (from the limiter's slow level followers), limited between 0.2 and
// five times the detail-weighted ramp. Read by the band gain computers at the next step.
struct DriveFeedback
{
    // followerOutputs: f_1 .. f_8; detailWeightedRamp: g_s * m. Writes D_k. V = double steps
    // the bands one at a time, Lanes<kBands> all at once (same bits).
    template <class V = double>
    void update (const std::array<double, 8>& followerOutputs, double detailWeightedRamp,
                 std::array<double, kBands>& driveFeedback) noexcept;

    void reset() noexcept;

    // Per band, the states of three hold-release followers (side by side, so that neighbouring
    // bands run as one lane value).
    std::array<double, kBands> own {};      // N1
    std::array<double, kBands> others {};   // N2
    std::array<double, kBands> value {};    // Fd
};
} // namespace tavrin
