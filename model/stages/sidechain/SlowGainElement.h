#pragma once

#include "../../dsp/HoldReleaseFollower.h"
#include "../../dsp/LaneSections.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// The output limiter's slow gain element V = (1 + z) + (1/w - 1): z grows slowly while the
// weighted, asymmetry-corrected level stays above 1.5 and decays while a level gate is closed;
// w is the stereo-difference factor (mono programme divides by a further 2 dB).
struct SlowGainElement
{
    // eq: the equalised tilt of the weighted level; stereoFactor: w. Returns V (>= 0). Lane = double
    // steps the channels' followers one at a time, LanePair both at once (same bits).
    template <class Lane = double>
    double update (const Stereo& eq, double stereoFactor) noexcept;

    // Followers and level back to 0; the 3 Hz smoothers keep running.
    void reset() noexcept;

    double excess = 0.0;      // z of the last step
    bool gateOpen = false;

    Stereo positivePeak {};   // P
    Stereo negativePeak {};   // N
    OnePoleLanes<> asymmetrySmoother;   // 3 Hz
    double gateLevel = 0.0;   // Lg
    HoldReleaseFollower gateHold;   // H
    double fast = 0.0;        // F1
    double medium = 0.0;      // F2
    double slow = 0.0;        // F3
};
} // namespace tavrin
