/*
 * Scales the input by -12 dB, feeds it to the emphasis detector and derives one smoothing
 * coefficient per step for two cascaded one-pole low-passes with per-channel states. The
 * coefficient follows an envelope of the larger detector follower, the passed-in level hold and a
 * 4 Hz smoothing of it; the caller updates the hold afterwards with nextHfLevelHold from
 * peakFollowerMax. Detector and poles run even when codecOn is false.
 */
#include "HfSmoothingFilter.h"

#include "../../dsp/NanSafe.h"
#include "../../dsp/StereoMath.h"

#include <array>
#include <cmath>

namespace tavrin
{
namespace
{
constexpr double kMinus12Db = 0.251189;
constexpr double kEnvelopeShare = 0.7;
constexpr AttackReleaseRates kEnvelopeRates { 0.01, 0.0009 };
constexpr OnePoleCoefficients kLowPass4Hz { 0.00026173087279646694, 0.999476538254407 };

// Lowest smoothing coefficient per codec choice (0 = off keeps the filter open).
constexpr std::array<double, 4> kCoefficientFloorByCodec { 1.0, 0.4, 0.1, 0.2 };
constexpr double kMinCoefficient = 0.01;

constexpr double kHoldJumpMargin = 0.3;
constexpr double kHoldMinimumExcess = 1e-11;
constexpr double kHoldRiseThreshold = 0.1;
constexpr double kHoldRiseRate = 0.1 * 1.0;
constexpr double kHoldFallRate = 0.0009 * 1.0;
} // namespace

template <class Lane>
Stereo HfSmoothingFilter::process (const Stereo& x, int codecIndex, bool codecOn, double noise, double levelHold) noexcept
{
    const Stereo xA = scaled (x, kMinus12Db);

    const Stereo followers = detector.template process<Lane> (xA, noise);
    peakFollowerMax = maxOf (followers[0], followers[1]);
    const double e = envelope.process (kEnvelopeRates, kEnvelopeShare * peakFollowerMax);

    const double h = maxOf (maxOf (e, levelHold), levelHoldSmoother.process (kLowPass4Hz, levelHold));
    // v grows with h: h = 1 gives about 0.22, h = 16 about 0.73.
    const double v = std::sqrt (1.5 * std::sqrt (std::sqrt (h))) - 1.0;
    // codecIndex must lie in 0..3 to index the table; codec 0's floor of 1 forces the coefficient
    // to 1. With v = 0.22 and codec 1 the floor 0.4 wins.
    coefficient = clampTo (clampTo (v, kCoefficientFloorByCodec[static_cast<std::size_t> (codecIndex)], 1.0), kMinCoefficient, 1.0);

    using Ops = LaneOps<Lane>;
    const Lane k = Ops::broadcast (coefficient);
    Stereo smoothed {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane p1 = Ops::load (&pole1[c]);
        const Lane p2 = Ops::load (&pole2[c]);
        const Lane next1 = p1 + k * (0.5 * Ops::load (&xA[c]) - p1);
        const Lane next2 = p2 + k * (next1 - p2);
        Ops::store (next1, &pole1[c]);
        Ops::store (next2, &pole2[c]);
        // The poles take half the scaled input; doubling and dividing by the -12 dB factor
        // restores the level, so with k = 1 the output equals x up to rounding.
        Ops::store (2.0 * next2 / Ops::broadcast (kMinus12Db), &smoothed[c]);
    }
    return codecOn ? smoothed : x;
}

template Stereo HfSmoothingFilter::process<double> (const Stereo&, int, bool, double, double) noexcept;
template Stereo HfSmoothingFilter::process<LanePair> (const Stereo&, int, bool, double, double) noexcept;

void HfSmoothingFilter::reset() noexcept
{
    detector.reset();
    envelope.reset();
    pole1 = {};
    pole2 = {};
}

double nextHfLevelHold (double levelHold, double peakFollowerMax) noexcept
{
    // Example: hold 1, maximum 1.5 exceeds by 0.5 > 0.3, so target 1.5, step 0.5 > 0.1, rate 0.1,
    // result 1.05. Maximum 1.2 gives target 0 and 0.9991.
    const double excess = clampTo (peakFollowerMax - levelHold, kHoldMinimumExcess, kInfinity);
    const double target = excess > kHoldJumpMargin ? peakFollowerMax : 0.0;
    const double rate = target - levelHold > kHoldRiseThreshold ? kHoldRiseRate : kHoldFallRate;
    return levelHold + rate * (target - levelHold);
}
} // namespace tavrin
