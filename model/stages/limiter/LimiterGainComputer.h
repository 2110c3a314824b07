#pragma once

#include "../../dsp/AttackReleaseFollower.h"
#include "../../dsp/Df2Section.h"
#include "../../dsp/LaneSections.h"
#include "../../dsp/OnePole.h"
#include "../../dsp/Stereo.h"
#include "../../Numerics.h"

#include <array>

namespace tavrin
{
// Turns the smoothed peak level of each channel into the limiter's divisor q, in decibels:
// a link level Ls that climbs towards the louder channel and falls back at a rate that slows
// while the link level ripples or just rose sharply, the 250 Hz smoothing of the level plus the
// transient feedback term, and q = 0.518 + 0.4825 * 10^(max(0, M)/20).
template <class Numerics>
struct BasicLimiterGainComputer
{
    // level: lvl per channel (>= 1); feedbackTerm: Fb per channel. Returns q per channel.
    Stereo process (const Stereo& level, const Stereo& feedbackTerm) noexcept;

    // Link levels and overshoot followers back to 0.
    void reset() noexcept;

    // Results of the last step, per channel.
    Stereo levelDb {};       // Ld
    Stereo input {};         // in = Ld + Fb
    Stereo maximum {};       // M
    Stereo divisor {};       // q

    // Per channel, side by side so that both channels run as one lane pair.
    Stereo linkLevel {};            // Ls
    Stereo overshoot {};            // Q, an attack/release follower
    OnePoleLanes<> riseSmoother;    // 3.5 Hz
    Df2Cascade<5> rippleLowPass;    // about 4 kHz
    Df2Cascade<3> rippleBandPass;   // about 5 to 150 Hz
    OnePoleLanes<> rippleSmoother3Hz;
    OnePoleLanes<> rippleSmoother1_5Hz;
    OnePoleLanes<> inputSmoother250Hz;
};

using LimiterGainComputer = BasicLimiterGainComputer<ExactNumerics>;
} // namespace tavrin
