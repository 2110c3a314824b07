#pragma once

#include "Bands.h"
#include "dsp/Stereo.h"

#include <array>

namespace tavrin
{
// Values computed late in a step and read by earlier stages at the next step. Everything that
// crosses a step boundary backwards lives here, so the data flow stays visible.
struct FeedbackValues
{
    // Side-chain analysis -> band gain computers (per band, index 0 = band 1).
    std::array<double, kBands> bandAdaptation {};   // B_k, band adaptation values
    std::array<double, kBands> bandCompanion {};    // A_k, their companion hold values
    std::array<double, kBands> driveFeedback {};    // D_k, drive feedback values

    // Band compensators -> band gain computers.
    std::array<double, kBands> bandExcess {};       // E_k, written at the compensators' position
    std::array<Stereo, kBands> channelExcess {};    // E_k,c, stored at the end of the step

    // Band compensators -> their own loudness side branch: the largest weighted processed band
    // per channel, stored at the end of the step.
    Stereo sideBranchInput {};

    // Bass clipper -> itself: overshoot divisor g per channel, stored at the end of the step.
    Stereo overshootDivisor {};

    // Side-chain analysis -> output limiter: the slow gain element V (the limiter floors it at
    // 1e-7 when it reads it) and the transient feedback term Fb per channel. V divides the
    // limiter's input and is at least 1 after every step, so it restarts from 1 (not 0, which
    // would boost the first sample after a reset by 140 dB).
    double limiterSlowGain = 1.0;
    Stereo limiterFeedback {};

    // Side-chain analysis -> codec preparation: the held HF emphasis level Lh.
    double hfLevelHold = 0.0;
};
} // namespace tavrin
