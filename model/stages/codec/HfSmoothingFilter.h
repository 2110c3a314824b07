#pragma once

#include "HfEmphasisDetector.h"

#include "../../dsp/AttackReleaseFollower.h"
#include "../../dsp/OnePole.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// Adaptive two-pole low-pass on the codec band-limited signal. Its coefficient follows the
// high-frequency emphasis measured by the detector and a held level of it, never going below a
// floor chosen by the codec; codec 0 keeps the coefficient at 1 (no smoothing).
struct HfSmoothingFilter
{
    // codecIndex: 0..3 (sets the coefficient floor); codecOn: whether the smoothed signal is
    // used; levelHold: the held emphasis level of the previous step.
    template <class Lane = double>
    Stereo process (const Stereo& x, int codecIndex, bool codecOn, double noise, double levelHold) noexcept;

    void reset() noexcept;

    // The larger of the two detector followers of this step (input of the level hold).
    double peakFollowerMax = 0.0;
    // The smoothing coefficient of this step, in [0.01, 1].
    double coefficient = 1.0;

    HfEmphasisDetector detector;
    AttackReleaseFollower envelope;
    OnePoleLowPass levelHoldSmoother;
    Stereo pole1 {};
    Stereo pole2 {};
};

// The held emphasis level, updated once per step after the output: it jumps towards the
// detector followers while they exceed it by more than 0.3 and otherwise decays towards 0.
double nextHfLevelHold (double levelHold, double peakFollowerMax) noexcept;
} // namespace tavrin
