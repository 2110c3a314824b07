#include "DriveFeedback.h"

#include "../../dsp/Lanes.h"
#include "../../dsp/NanSafe.h"

#include <type_traits>

namespace tavrin
{
namespace
{
constexpr double kRate = clampTo (0.0009 * 1.0, 0.0, 1.0);
// A hold-release step (threshold 0.1) in its split form, which runs over Lanes.
constexpr SplitHoldReleaseRule kFollowerRule { 0.1, 0.1, kRate, 0.0001, kRate };

constexpr double kMinOwn = 1.05e-07;
constexpr double kMinOthers = 1e-07;
constexpr double kMinRatio = 3.16e-07;
constexpr double kLowerLimit = 0.2;
constexpr double kUpperShare = 5.0;
constexpr double kMinDetailRamp = 0.001;

// Follower inputs (own, others) per band: f_1/f_2, f_3/f_4, f_5/f_6, f_8/f_7.
struct FollowerPair
{
    std::size_t own;
    std::size_t others;
};
// GCC otherwise leaves the lane follower steps as calls, with their lanes passed through memory.
#if defined(__GNUC__)
#define TAVRIN_INLINE_CALLS __attribute__ ((flatten))
#else
#define TAVRIN_INLINE_CALLS
#endif

constexpr std::array<FollowerPair, kBands> kPairs {{ { 0, 1 }, { 2, 3 }, { 4, 5 }, { 7, 6 } }};
} // namespace

template <class V>
TAVRIN_INLINE_CALLS void DriveFeedback::update (const std::array<double, 8>& f, double detailWeightedRamp,
                            std::array<double, kBands>& driveFeedback) noexcept
{
    constexpr std::size_t kWidth = std::is_same_v<V, double> ? 1 : kBands;
    std::array<double, kBands> ownInput, othersInput;
    for (std::size_t k = 0; k < kBands; ++k)
    {
        ownInput[k] = f[kPairs[k].own];
        othersInput[k] = f[kPairs[k].others];
    }

    const V zero = 0.0;
    const V upper = kUpperShare * maxOf (kMinDetailRamp, detailWeightedRamp);
    const auto follow = [] (double* y, const V& x) {
        const V next = splitHoldReleaseStep (kFollowerRule, loadLanes<V> (y), x);
        storeLanes (next, y);
        return next;
    };
    // The held followers work on what their input exceeds them by.
    const auto followExcess = [&] (double* y, const double* x) { return follow (y, greaterOf (loadLanes<V> (x) - loadLanes<V> (y), zero)); };

    for (std::size_t k = 0; k < kBands; k += kWidth)
    {
        const V ownLevel = followExcess (&own[k], &ownInput[k]);
        const V othersLevel = followExcess (&others[k], &othersInput[k]);
        // Positive and never NaN, so it needs no limit at +inf, nor the limited value one at 0.
        const V ratio = atLeast (greaterOf (ownLevel, V (kMinOwn)) / greaterOf (othersLevel, V (kMinOthers)), V (kMinRatio));
        const V limited = clampTo (ratio, V (kLowerLimit), upper);
        storeLanes (follow (&value[k], limited), &driveFeedback[k]);
    }
}

template void DriveFeedback::update<double> (const std::array<double, 8>&, double, std::array<double, kBands>&) noexcept;
template void DriveFeedback::update<Lanes<kBands>> (const std::array<double, 8>&, double, std::array<double, kBands>&) noexcept;

void DriveFeedback::reset() noexcept
{
    own = {};
    others = {};
    value = {};
}
} // namespace tavrin
