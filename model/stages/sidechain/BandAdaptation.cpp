#include "BandAdaptation.h"

#include "../../dsp/LanePair.h"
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

namespace
{
// Channel ch of bands k, k + 1, ... as one lane value.
template <class Lane>
Lane channelOfBands (const std::array<Stereo, kBands>& x, std::size_t k, std::size_t ch) noexcept
{
    std::array<double, LaneOps<Lane>::kWidth> v;
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = x[k + i][ch];
    return LaneOps<Lane>::load (v.data());
}
} // namespace

template <class Lane>
void BandAdaptation::update (const Inputs& in, std::array<double, kBands>& adaptation, std::array<double, kBands>& companion) noexcept
{
    using Ops = LaneOps<Lane>;
    const auto c = [] (double v) { return Ops::broadcast (v); };
    // min (limit, v) for a limit that is never NaN.
    const auto atMost = [&] (double limit, Lane v) { return Ops::whereLess (v, c (limit), v, c (limit)); };
    const Lane zero = c (0.0);

    adaptationAtStart = adaptation;
    const double z2 = kOccupancyRate * in.occupancy;
    hold = maxOf (kMinHold, hold);
    const double fallRate = minOf (kMaxFallRate, maxOf (0.0, kFallShare * z2));
    const double companionFall = minOf (kMaxFallRate, maxOf (0.0, kCompanionFallShare * z2));

    for (std::size_t k = 0; k < kBands; k += Ops::kWidth)
    {
        const Lane m = atMost (kMaxRateMultiplier, Ops::larger (c (1.0), c (kSlowValueGain) * Ops::load (&in.slowValue[k])));
        const Lane a = Ops::larger (c (kMinOvershootDb), channelOfBands<Lane> (in.overshootDb, k, 0) - c (kOvershootOffsetDb));
        const Lane b = Ops::larger (c (kMinOvershootDb), channelOfBands<Lane> (in.overshootDb, k, 1) - c (kOvershootOffsetDb));
        const Lane selected = Ops::whereGreater (Ops::larger (a, b), c (kOvershootThresholdDb), c (kHighTarget), c (kLowTarget));
        const Lane target = Ops::larger (zero, selected);

        // B_k: a hold-release step (rise above an excess of 0.1, else fall towards 0).
        const Lane y = Ops::load (&adaptation[k]);
        const Lane rise = atMost (1.0, Ops::larger (zero, c (kRiseRateUnit) * m));
        const Lane selector = in.gateFlag != 0.0 ? Ops::whereGreater (y, c (hold), Ops::load (&in.flagValue[k]), zero) : zero;
        const Lane fall = fallRate * selector;
        const Lane excess = Ops::whereGreater (target - y, zero, target - y, zero);
        const Lane next = Ops::whereGreater (excess, c (kRiseThreshold), y + rise * (target - y), y + fall * (zero * target - y));
        Ops::store (next, &adaptation[k]);

        // A_k: a split hold-release step on what B_k leaves of the target.
        const Lane remaining = Ops::clampTo (Ops::larger (zero, selected - c (kCompanionShare) * next), zero, c (kInfinity));
        const Lane ya = Ops::load (&companion[k]);
        const Lane excessA = Ops::whereGreater (remaining - ya, zero, remaining - ya, zero);
        const Lane rate = Ops::whereGreater (excessA, c (kCompanionRateThreshold), rise, c (companionFall));
        const Lane targetA = Ops::whereGreater (excessA, c (kCompanionTargetThreshold), remaining, c (kCompanionReleaseFraction) * remaining);
        Ops::store (ya + rate * (targetA - ya), &companion[k]);
    }
}

template void BandAdaptation::update<double> (const Inputs&, std::array<double, kBands>&, std::array<double, kBands>&) noexcept;
template void BandAdaptation::update<LanePair> (const Inputs&, std::array<double, kBands>&, std::array<double, kBands>&) noexcept;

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
