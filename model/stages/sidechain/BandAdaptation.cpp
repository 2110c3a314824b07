#include "BandAdaptation.h"

#include "../../dsp/HoldReleaseFollower.h"
#include "../../dsp/NanSafe.h"

namespace tavrin
{
namespace
{
constexpr double kSlowValueGain = 35.0 * 1.0;
constexpr double kMaxRateMultiplier = 2000.0;
constexpr double kOvershootOffsetDb = 0.1;
constexpr double kMinOvershootDb = 0.1;
constexpr double kOvershootThresholdDb = 0.5;
constexpr double kHighTarget = 10.0;
constexpr double kLowTarget = 1e-9;
constexpr double kRiseThreshold = 0.1;
constexpr double kRiseRateUnit = 0.001 * (0.0035 * 1.0) * (0.28 * 1.0);
constexpr double kOccupancyRate = clampTo (0.0008333, 0.0, 0.85);
constexpr double kFallShare = 0.025;
constexpr double kMaxFallRate = 0.8;
constexpr double kMinHold = 0.0001;
constexpr double kCompanionShare = 0.92;
constexpr double kCompanionRateThreshold = 0.1;
constexpr double kCompanionTargetThreshold = 0.101;
constexpr double kCompanionReleaseFraction = 0.00001;
constexpr double kCompanionFallShare = 2.0;

constexpr double kBand1HoldWeight = 0.562341;
constexpr double kHoldOffset = 0.01;
} // namespace

void BandAdaptation::update (const Inputs& in, std::array<double, kBands>& adaptation, std::array<double, kBands>& companion) noexcept
{
    adaptationAtStart = adaptation;
    const double z2 = kOccupancyRate * in.occupancy;
    hold = maxOf (kMinHold, hold);

    for (std::size_t k = 0; k < kBands; ++k)
    {
        const double m = minOf (kMaxRateMultiplier, maxOf (1.0, kSlowValueGain * in.slowValue[k]));
        const double a = maxOf (kMinOvershootDb, in.overshootDb[k][0] - kOvershootOffsetDb);
        const double b = maxOf (kMinOvershootDb, in.overshootDb[k][1] - kOvershootOffsetDb);
        const double selected = maxOf (a, b) > kOvershootThresholdDb ? kHighTarget : kLowTarget;
        const double target = maxOf (0.0, selected);

        const double y = adaptation[k];
        const double rise = minOf (1.0, maxOf (0.0, kRiseRateUnit * m));
        const double selector = (hold < y && in.gateFlag != 0.0) ? in.flagValue[k] : 0.0;
        const double fall = minOf (kMaxFallRate, maxOf (0.0, kFallShare * z2)) * selector;

        HoldReleaseFollower value { y };
        adaptation[k] = value.process (HoldReleaseRule { kRiseThreshold, rise, 0.0, fall }, target);

        const double remaining = clampTo (maxOf (0.0, selected - kCompanionShare * adaptation[k]), 0.0, kInfinity);
        const double companionFall = minOf (kMaxFallRate, maxOf (0.0, kCompanionFallShare * z2));
        HoldReleaseFollower follower { companion[k] };
        companion[k] = follower.process (SplitHoldReleaseRule { kCompanionRateThreshold, kCompanionTargetThreshold, rise,
                                                                kCompanionReleaseFraction, companionFall },
                                         remaining);
    }
}

void BandAdaptation::formHold (double spread, const std::array<double, kBands>& bandRamps) noexcept
{
    const auto& b = adaptationAtStart;
    const double loudest = maxOf (maxOf (maxOf (kBand1HoldWeight * bandRamps[0] * b[0], bandRamps[1] * b[1]), bandRamps[2] * b[2]),
                                  bandRamps[3] * b[3]);
    hold = spread * loudest - kHoldOffset;
}

void BandAdaptation::reset() noexcept
{
    hold = 0.0;
    adaptationAtStart = {};
}
} // namespace tavrin
