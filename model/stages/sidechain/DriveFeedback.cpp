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

// The held follower works on what the input exceeds it by.
double followExcess (HoldReleaseFollower& f, double x) noexcept
{
    return f.process (kFollowerRule, maxOf (0.0, x - f.y));
}
} // namespace

void DriveFeedback::update (const std::array<double, 8>& f, double detailWeightedRamp, std::array<double, kBands>& driveFeedback) noexcept
{
    const double upper = kUpperShare * maxOf (kMinDetailRamp, detailWeightedRamp);
    for (std::size_t k = 0; k < kBands; ++k)
    {
        Band& b = bands[k];
        const double own = followExcess (b.own, f[kPairs[k].own]);
        const double others = followExcess (b.others, f[kPairs[k].others]);
        const double ratio = clampTo (maxOf (kMinOwn, own) / maxOf (kMinOthers, others), kMinRatio, kInfinity);
        const double limited = clampTo (clampTo (ratio, kLowerLimit, upper), 0.0, kInfinity);
        driveFeedback[k] = b.value.process (kFollowerRule, limited);
    }
}

void DriveFeedback::updatePacked (const std::array<double, 8>& f, double detailWeightedRamp,
                                  std::array<double, kBands>& driveFeedback) noexcept
{
    const auto pair = [] (double a, double b) { return LanePair::load (Stereo { a, b }.data()); };
    const auto larger = LanePair::largerOrReplacingNaN;
    const auto clamp = [] (LanePair v, LanePair lo, LanePair hi) {
        return LanePair::whereGreater (v, hi, hi, LanePair::whereLess (v, lo, lo, v));
    };
    const LanePair zero = LanePair::broadcast (0.0);
    const LanePair upper = LanePair::broadcast (kUpperShare * maxOf (kMinDetailRamp, detailWeightedRamp));

    for (std::size_t k = 0; k < kBands; k += 2)
    {
        Band& b0 = bands[k];
        Band& b1 = bands[k + 1];
        const auto follow = [&] (HoldReleaseFollower& f0, HoldReleaseFollower& f1, LanePair x) {
            const LanePair next = holdReleaseStep (kFollowerRule, pair (f0.y, f1.y), x);
            f0.y = next.first();
            f1.y = next.second();
            return next;
        };
        // As followExcess: the held followers work on what the input exceeds them by.
        const auto followExcessOf = [&] (HoldReleaseFollower& f0, HoldReleaseFollower& f1, LanePair x) {
            return follow (f0, f1, larger (zero, x - pair (f0.y, f1.y)));
        };
        const LanePair own = followExcessOf (b0.own, b1.own, pair (f[kPairs[k].own], f[kPairs[k + 1].own]));
        const LanePair others = followExcessOf (b0.others, b1.others, pair (f[kPairs[k].others], f[kPairs[k + 1].others]));
        const LanePair ratio = clamp (larger (LanePair::broadcast (kMinOwn), own) / larger (LanePair::broadcast (kMinOthers), others),
                                      LanePair::broadcast (kMinRatio), LanePair::broadcast (kInfinity));
        const LanePair limited = clamp (clamp (ratio, LanePair::broadcast (kLowerLimit), upper), zero, LanePair::broadcast (kInfinity));
        const LanePair value = follow (b0.value, b1.value, limited);
        value.store (&driveFeedback[k]);
    }
}

void DriveFeedback::reset() noexcept
{
    for (auto& b : bands)
        b = {};
}
} // namespace tavrin
