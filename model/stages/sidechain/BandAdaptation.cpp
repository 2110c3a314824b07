/*
 * Steps each band's adaptation value B_k and its companion A_k once per call. It works either one
 * band at a time or on all four bands as one lane value. The hold used by update() comes from
 * formHold() at the previous step, and formHold() weighs the copy of B_k saved at the start of
 * update(). So within a step, update() must come before formHold(). reset() clears only the hold
 * and that copy; the caller owns the B_k and A_k arrays.
 */
#include "BandAdaptation.h"

#include "../../dsp/Lanes.h"
#include "../../dsp/NanSafe.h"

#include <type_traits>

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
// Channel ch of bands k, k + 1, ... as one value of lane type V.
template <class V>
V channelOfBands (const std::array<Stereo, kBands>& x, std::size_t k, std::size_t ch) noexcept
{
    std::array<double, kBands> v;
    for (std::size_t i = 0; i < kBands - k; ++i)
        v[i] = x[k + i][ch];
    // With the four-wide lane type, k is always 0, so every entry of v is filled.
    return loadLanes<V> (v.data());
}
} // namespace

template <class V>
void BandAdaptation::update (const Inputs& in, std::array<double, kBands>& adaptation, std::array<double, kBands>& companion) noexcept
{
    // The loop stride equals this width, so the double version runs four times and the lane
    // version once.
    constexpr std::size_t kWidth = std::is_same_v<V, double> ? 1 : kBands;
    const V zero = 0.0;

    adaptationAtStart = adaptation;
    const double z2 = kOccupancyRate * in.occupancy;
    // The hold is floored at 0.0001 and stored back, so a negative result from formHold never
    // reaches the comparison.
    hold = maxOf (kMinHold, hold);
    // Example: occupancy 1 gives z2 = 0.0008333. That makes a fall rate of about 2.08e-5 and a
    // companion fall rate of about 0.00167, both capped at 0.8.
    const V fallRate = minOf (kMaxFallRate, maxOf (0.0, kFallShare * z2));
    const V companionFall = minOf (kMaxFallRate, maxOf (0.0, kCompanionFallShare * z2));
    const V holdValue = hold;
    const bool gateOpen = in.gateFlag != 0.0;

    for (std::size_t k = 0; k < kBands; k += kWidth)
    {
        // The rate multiplier is m = 35 * w, held to [1, 2000]. For example, w = 0.1 gives 3.5.
        const V m = lesserOf (greaterOf (V (kSlowValueGain) * loadLanes<V> (&in.slowValue[k]), V (1.0)), V (kMaxRateMultiplier));
        const V a = greaterOf (channelOfBands<V> (in.overshootDb, k, 0) - V (kOvershootOffsetDb), V (kMinOvershootDb));
        const V b = greaterOf (channelOfBands<V> (in.overshootDb, k, 1) - V (kOvershootOffsetDb), V (kMinOvershootDb));
        // The target is 10 when either channel's overshoot exceeds 0.5 dB after subtracting 0.1 dB
        // and flooring at 0.1 dB. That means a raw overshoot above 0.6 dB; otherwise the target is
        // 1e-9.
        const V selected = whereGreater (greaterOf (a, b), V (kOvershootThresholdDb), V (kHighTarget), V (kLowTarget));
        const V target = greaterOf (selected, zero);

        // B_k: a hold-release step (rise above an excess of 0.1, else fall towards 0).
        const V y = loadLanes<V> (&adaptation[k]);
        // rise = 9.8e-7 * m, so it lies between about 9.8e-7 and 0.00196 per step.
        const V rise = lesserOf (greaterOf (V (kRiseRateUnit) * m, zero), V (1.0));
        // Falling happens only while the gate is open and B_k is above the hold. The fall is then
        // multiplied by the band's flag value, so a zero flag also freezes B_k.
        const V selector = gateOpen ? whereGreater (y, holdValue, loadLanes<V> (&in.flagValue[k]), zero) : zero;
        const V fall = fallRate * selector;
        const V excess = whereGreater (target - y, zero, target - y, zero);
        // When the target exceeds B_k by more than 0.1, B_k moves up by the rise fraction.
        // Otherwise it moves towards 0 by the fall fraction.
        const V next = whereGreater (excess, V (kRiseThreshold), y + rise * (target - y), y + fall * (zero * target - y));
        storeLanes (next, &adaptation[k]);

        // A_k: a split hold-release step on what B_k leaves of the target.
        // Never negative nor NaN, so no upper clamp at +inf is needed.
        const V remaining = greaterOf (selected - V (kCompanionShare) * next, zero);
        const V ya = loadLanes<V> (&companion[k]);
        const V excessA = whereGreater (remaining - ya, zero, remaining - ya, zero);
        const V rate = whereGreater (excessA, V (kCompanionRateThreshold), rise, companionFall);
        // When A_k's excess is above 0.101, A_k chases the remaining amount at the rise rate.
        // Between 0.1 and 0.101 it still uses the rise rate but aims at 0.00001 of that amount. At
        // or below 0.1, the companion fall rate releases it towards that small fraction.
        const V targetA = whereGreater (excessA, V (kCompanionTargetThreshold), remaining, V (kCompanionReleaseFraction) * remaining);
        storeLanes (ya + rate * (targetA - ya), &companion[k]);
    }
}

template void BandAdaptation::update<double> (const Inputs&, std::array<double, kBands>&, std::array<double, kBands>&) noexcept;
template void BandAdaptation::update<Lanes<kBands>> (const Inputs&, std::array<double, kBands>&, std::array<double, kBands>&) noexcept;

void BandAdaptation::formHold (double spread, const std::array<double, kBands>& bandRamps) noexcept
{
    const auto& b = adaptationAtStart;
    // Band 1's term is weighted by 0.562341. The hold is the largest ramp-weighted B_k times
    // spread, less 0.01. Example: spread 1 and a largest product of 0.5 give a hold of 0.49.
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
