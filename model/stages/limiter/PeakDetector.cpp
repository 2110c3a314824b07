/*
 * Forms the limiter's detector value per channel. The clipped input is scaled and gets a tiny
 * noise term, then is low-passed at 5750 Hz. The gap between the input from two steps back and
 * this low-pass is boosted and added back. The result drives the fifteen-stage all-pass peak
 * estimator, and det is its magnified excess over the onset offset. advance() must follow
 * process(), or the history never receives the input.
 */
#include "PeakDetector.h"

#include "../../dsp/NanSafe.h"
#include "../../NumericsInstance.h"

namespace tavrin
{
namespace
{
constexpr double kInputGain = 0.966051;
constexpr double kNoiseAmount = 0.000316228 * 9.999999999999999e-06;

constexpr std::array<Df2Coefficients, 1> kLowPass5750Hz {
    Df2Coefficients::butterworthLowPass (0.08462538225744402, 1.0255429036851946, -0.3640444327149709)
};
// +3.2 dB on what the low-pass removed, then +0.6 dB.
constexpr double kRemovedPartGain = 1.44544;
constexpr double kEmphasisGain = 1.07152;

constexpr AllPassPeakEstimator<kLimiterPeakStages>::Config makePeakConfig()
{
    AllPassPeakEstimator<kLimiterPeakStages>::Config c {};
    for (std::size_t i = 0; i < kLimiterPeakStages; ++i)
    {
        // Every stage gets the same coefficient, 0.035, kept inside [0, 0.999999999].
        c.coefficient[i] = clampTo (0.035 * 1.0, 0.0, 0.999999999);
        c.outputGain[i] = 1.0;
    }
    c.directGain = 1.0;
    return c;
}
constexpr auto kPeakEstimator = makePeakConfig();

constexpr double kOvershootGain = 2.113489039836647;   // +6.5 dB
constexpr double kOnsetOffset = 1.0592537251772889 * 1.0;
constexpr double kDetectorFloor = 0.00001;
} // namespace

template <class Numerics>
Stereo BasicPeakDetector<Numerics>::process (const Stereo& clipped, double noise) noexcept
{
    for (int c = 0; c < kChannels; ++c)
        input[c] = kInputGain * (clipped[c] + kNoiseAmount * noise);

    const Stereo lowPassed = lowPass5750Hz.process (kLowPass5750Hz, input);
    const Stereo& twoStepsAgo = inputHistory2.read();
    Stereo emphasised {};
    for (int c = 0; c < kChannels; ++c)
        emphasised[c] = kEmphasisGain * (lowPassed[c] + kRemovedPartGain * (twoStepsAgo[c] - lowPassed[c]));

    const Stereo p = stereoPeakStep<typename Numerics::Lane> (peakEstimator, kPeakEstimator, emphasised);
    Stereo det {};
    // Example: p = 1.0 gives 2.1135 - 1.0593 ≈ 1.054. Below p ≈ 0.5012 the value would be
    // negative, so det sits at 0.00001.
    for (int c = 0; c < kChannels; ++c)
        det[c] = maxOf (kDetectorFloor, kOvershootGain * p[c] - kOnsetOffset);
    return det;
}

template <class Numerics>
void BasicPeakDetector<Numerics>::reset() noexcept
{
    // Only the history and the estimator state are cleared. The 5750 Hz low-pass keeps its state.
    inputHistory2.fill ({});
    peakEstimator.state = {};
}

template struct BasicPeakDetector<TAVRIN_NUMERICS>;
} // namespace tavrin
