/*
 * Computes the slow gain value once per step from the equalised level. For each channel, half-wave
 * peak followers track the positive and negative excursions beyond 0.01, and their smoothed
 * difference enlarges a scaled magnitude. The larger channel magnitude drives a level gate with
 * its own hold follower. The summed excess above 1.5 runs through three cascaded one-poles, whose
 * middle stage decays while the gate is closed, and that yields z and V. gateOpen and excess can
 * still be read after the call.
 */
#include "SlowGainElement.h"

#include "../../dsp/NanSafe.h"

#include <cmath>

namespace tavrin
{
namespace
{
// Half-wave peak followers: jump targets above 0.01, decay towards 0.00001.
constexpr double kHalfWaveOffset = 0.01;
constexpr double kHalfWaveThreshold = 0.0001;
constexpr double kHalfWaveFloor = 0.00001;
constexpr double kHalfWaveRate = 0.0003;
constexpr OnePoleCoefficients kLowPass3Hz { 0.00019631099779788275, 0.9996073780044044 };

constexpr double kMagnitudeGain = 5.888;

constexpr double kGateLevelRate = clampTo (0.00048 * 1.0, 0.0, 0.1);
constexpr double kGateLevelGain = 20.0;
constexpr double kGateHoldShare = 0.316228;
constexpr SplitHoldReleaseRule kGateHoldRule { 0.0001, 0.000101, clampTo (minOf (1.0, 0.0005952 * 1.0), 0.0, kInfinity) * 1.0, 0.0,
                                               clampTo (minOf (0.8, 0.000002778 * 1.0), 0.0, kInfinity) * 1.0 };
constexpr double kGateFloor = 0.00199526;

constexpr double kMagnitudeThreshold = 1.5;
constexpr double kFastRate = 0.0001;
constexpr double kMediumRate = 0.00004;
constexpr double kClosedDecay = 0.955;
constexpr double kSlowRate = 0.000015;
constexpr double kFastShare = 0.89;
constexpr double kExcessOffset = 0.16;
constexpr double kMinExcess = 1e-10;

// A half-wave peak follower's step over a lane type, by selects.
template <class Lane>
Lane halfWaveStep (Lane y, Lane x) noexcept
{
    using Ops = LaneOps<Lane>;
    const Lane zero = Ops::broadcast (0.0);
    // The follower jumps only when x exceeds it by more than 0.0001. Otherwise its target is the
    // 0.00001 floor, and it moves 0.03 % of the way there each step.
    const Lane jump = Ops::whereGreater (Ops::larger (zero, x - y), Ops::broadcast (kHalfWaveThreshold), x, zero);
    const Lane target = Ops::larger (Ops::broadcast (kHalfWaveFloor), jump);
    return y + kHalfWaveRate * (target - y);
}
} // namespace

template <class Lane>
double SlowGainElement::update (const Stereo& eq, double stereoFactor) noexcept
{
    using Ops = LaneOps<Lane>;
    const Lane zero = Ops::broadcast (0.0), offset = Ops::broadcast (kHalfWaveOffset);
    Stereo magnitude {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane x = Ops::load (&eq[c]);
        // The positive follower gets max(0, x) - 0.01, floored at 0; for example, x = 0.5 gives
        // 0.49. The negative follower gets the same from the magnitude of a negative x.
        const Lane positive = halfWaveStep (Ops::load (&positivePeak[c]), Ops::larger (zero, Ops::larger (zero, x) - offset));
        const Lane negative = halfWaveStep (Ops::load (&negativePeak[c]), Ops::larger (zero, Ops::abs (Ops::whereLess (x, zero, x, zero)) - offset));
        Ops::store (positive, &positivePeak[c]);
        Ops::store (negative, &negativePeak[c]);
        const Lane asymmetry = asymmetrySmoother.template lowPass<Lane> (sectionsIn<Lane, kLowPass3Hz>, c, positive - negative);
        // Example: x = 0.3 with asymmetry 0.1 gives |5.888 * 0.3 * 1.1| ≈ 1.943.
        Ops::store (Ops::abs (kMagnitudeGain * x * (Ops::broadcast (1.0) + Ops::abs (asymmetry))), &magnitude[c]);
    }

    gateLevel += kGateLevelRate * (maxOf (magnitude[0], magnitude[1]) - gateLevel);
    const double gateDb = kGateLevelGain * gateLevel;
    const double hold = gateHold.process (kGateHoldRule, maxOf (0.0, kGateHoldShare * gateDb));
    // The gate opens when 20 * Lg exceeds both 0.00199526 and the hold, which follows 0.316228 of
    // that same value.
    gateOpen = gateDb > maxOf (kGateFloor, hold);

    const double above = maxOf (0.0, magnitude[0] - kMagnitudeThreshold) + maxOf (0.0, magnitude[1] - kMagnitudeThreshold);
    fast += kFastRate * (above - fast);
    // With the gate open, F2 follows F1. With it closed, F2 chases 0.955 of itself, so it shrinks
    // slowly towards 0.
    medium += kMediumRate * ((gateOpen ? fast : kClosedDecay * medium) - medium);
    slow += kSlowRate * (medium - slow);

    // Example: slow 0.5, medium 0.6 and fast 0.4 give 0.5 * max(0.6, 0.356) - 0.16 = 0.14. Any
    // result below 1e-10 is raised to 1e-10.
    excess = clampTo (maxOf (kMinExcess, 0.5 * maxOf (maxOf (slow, medium), kFastShare * fast) - kExcessOffset), 0.0, kInfinity);
    // Example: z = 0.14 and w = 0.8 give 1.14 + 0.25 = 1.39. A negative v is returned as 0.
    const double v = (1.0 + excess) + (1.0 / stereoFactor - 1.0);
    return maxOf (0.0, v);
}

template double SlowGainElement::update<double> (const Stereo&, double) noexcept;
template double SlowGainElement::update<LanePair> (const Stereo&, double) noexcept;

void SlowGainElement::reset() noexcept
{
    // The 3 Hz asymmetry smoother's state is left unchanged.
    positivePeak = {};
    negativePeak = {};
    gateLevel = 0.0;
    gateHold.reset();
    fast = medium = slow = 0.0;
    excess = 0.0;
}
} // namespace tavrin
