#pragma once

#include "../../Bands.h"
#include "../../dsp/Stereo.h"

#include <array>

namespace tavrin
{
// The band adaptation values B_k and their companions A_k, read by the band gain computers at
// the next step. B_k rises slowly towards 10 while a channel of its band overshoots by more
// than 0.6 dB (faster the higher the band's slow value) and otherwise falls back towards 0 at
// the occupancy-dependent rate, gated by the freeze gate and by a hold value shared by all
// bands. A_k follows what B_k leaves of the target.
struct BandAdaptation
{
    struct Inputs
    {
        std::array<Stereo, kBands> overshootDb {};   // o_L, o_R of each band's compensator
        std::array<double, kBands> slowValue {};     // w of each band
        std::array<double, kBands> flagValue {};     // v_f of each band
        double occupancy = 0.0;                      // O as stored at the previous step
        double gateFlag = 0.0;                       // open flag of the freeze gate
    };

    // Updates B_k and A_k in place. V = double steps the bands one at a time, Lanes<kBands> all
    // at once (same bits).
    template <class V = double>
    void update (const Inputs& in, std::array<double, kBands>& adaptation, std::array<double, kBands>& companion) noexcept;

    // End of step: the shared hold value for the next step, from this step's spread value, band
    // ramps and the band adaptation values as they stood before update().
    void formHold (double spread, const std::array<double, kBands>& bandRamps) noexcept;

    void reset() noexcept;

    double hold = 0.0;                                // h
    std::array<double, kBands> adaptationAtStart {};   // B_k before this step's update
};
} // namespace tavrin
