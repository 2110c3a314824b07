#include "DriveFeedback.h"

#include "../../dsp/NanSafe.h"

namespace tavrin
{
namespace
{
constexpr double kRate = clampTo (0.0009 * 1.0, 0.0, 1.0);
constexpr HoldReleaseRule kFollowerRule { 0.1, kRate, 0.0001, kRate };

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
constexpr std::array<FollowerPair, kBands> kPairs {{ { 0, 1 }, { 2, 3 }, { 4, 5 }, { 7, 6 } }};
} // namespace

template <class Lane>
void DriveFeedback::update (const std::array<double, 8>& f, double detailWeightedRamp,
                            std::array<double, kBands>& driveFeedback) noexcept
{
    using Ops = LaneOps<Lane>;
    std::array<double, kBands> ownInput, othersInput;
    for (std::size_t k = 0; k < kBands; ++k)
    {
        ownInput[k] = f[kPairs[k].own];
        othersInput[k] = f[kPairs[k].others];
    }

    const Lane zero = Ops::broadcast (0.0), infinity = Ops::broadcast (kInfinity);
    const Lane upper = Ops::broadcast (kUpperShare * maxOf (kMinDetailRamp, detailWeightedRamp));
    const auto follow = [] (double* y, Lane x) {
        const Lane next = holdReleaseStep (kFollowerRule, Ops::load (y), x);
        Ops::store (next, y);
        return next;
    };
    // The held followers work on what their input exceeds them by.
    const auto followExcess = [&] (double* y, const double* x) { return follow (y, Ops::larger (zero, Ops::load (x) - Ops::load (y))); };

    for (std::size_t k = 0; k < kBands; k += Ops::kWidth)
    {
        const Lane ownLevel = followExcess (&own[k], &ownInput[k]);
        const Lane othersLevel = followExcess (&others[k], &othersInput[k]);
        const Lane ratio = Ops::clampTo (Ops::larger (Ops::broadcast (kMinOwn), ownLevel) / Ops::larger (Ops::broadcast (kMinOthers), othersLevel),
                                  Ops::broadcast (kMinRatio), infinity);
        const Lane limited = Ops::clampTo (Ops::clampTo (ratio, Ops::broadcast (kLowerLimit), upper), zero, infinity);
        Ops::store (follow (&value[k], limited), &driveFeedback[k]);
    }
}

template void DriveFeedback::update<double> (const std::array<double, 8>&, double, std::array<double, kBands>&) noexcept;
template void DriveFeedback::update<LanePair> (const std::array<double, 8>&, double, std::array<double, kBands>&) noexcept;

void DriveFeedback::reset() noexcept
{
    own = {};
    others = {};
    value = {};
}
} // namespace tavrin
