#pragma once

#include "../../dsp/AllPassPeakEstimator.h"
#include "../../dsp/DelayLine.h"
#include "../../dsp/Df2Section.h"
#include "../../dsp/Stereo.h"
#include "../../Numerics.h"

namespace tavrin
{
constexpr std::size_t kLimiterPeakStages = 15;

// The limiter's detector: a slightly emphasised copy of the clipped signal, its inter-sample
// peak estimated by fifteen all-passes, and the overshoot above the level where limiting
// starts, magnified by +6.5 dB. det is 1.0 at the onset and floored at 0.00001.
template <class Numerics>
struct BasicPeakDetector
{
    // noise: the uniform noise value left by the previous step. Returns det per channel.
    Stereo process (const Stereo& clipped, double noise) noexcept;

    // End of step: the detector input enters its two-step history.
    void advance() noexcept { inputHistory2.push (input); }

    void reset() noexcept;

    Stereo input {};   // d of this step

    Df2Cascade<1> lowPass5750Hz;
    DelayLine<Stereo, 2> inputHistory2;
    AllPassPeakEstimator<kLimiterPeakStages> peakEstimator;
};

using PeakDetector = BasicPeakDetector<ExactNumerics>;
} // namespace tavrin
