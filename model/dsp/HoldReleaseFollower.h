#pragma once

#include "LanePair.h"
#include "Lanes.h"

namespace tavrin
{
// Hold-release follower step: from input x >= 0 and state y, the excess e = max(0, x - y)
// selects a target and a rate; y <- y + rate * (target - y).
//   e > threshold : target = x,                rate = attackRate
//   otherwise     : target = releaseFraction*x, rate = releaseRate
struct HoldReleaseRule
{
    double threshold = 0.0;
    double attackRate = 1.0;
    double releaseFraction = 0.0;
    double releaseRate = 0.0;
};

// The same follower with separate thresholds for the rate and for the target (the model mostly
// uses 0.1 and 0.101, so an excess between the two takes the attack rate towards the low target):
//   rate   = e > rateThreshold   ? attackRate : releaseRate
//   target = e > targetThreshold ? x          : releaseFraction*x
struct SplitHoldReleaseRule
{
    double rateThreshold = 0.0;
    double targetThreshold = 0.0;
    double attackRate = 1.0;
    double releaseFraction = 0.0;
    double releaseRate = 0.0;
};

struct HoldReleaseFollower
{
    double y = 0.0;

    double process (const HoldReleaseRule& r, double x) noexcept
    {
        const double excess = x - y > 0.0 ? x - y : 0.0;
        if (excess > r.threshold)
            y += r.attackRate * (x - y);
        else
            y += r.releaseRate * (r.releaseFraction * x - y);
        return y;
    }

    double process (const SplitHoldReleaseRule& r, double x) noexcept
    {
        const double excess = x - y > 0.0 ? x - y : 0.0;
        const double rate = excess > r.rateThreshold ? r.attackRate : r.releaseRate;
        const double target = excess > r.targetThreshold ? x : r.releaseFraction * x;
        y += rate * (target - y);
        return y;
    }

    void reset() noexcept { y = 0.0; }
};

// The SplitHoldReleaseRule step over a lane type V (double, or Lanes<N> for N followers at once),
// by selects: the same results as HoldReleaseFollower::process. Always inlined: a call would pass
// every Lanes operand and result through memory.
template <class V>
[[gnu::always_inline]] inline V splitHoldReleaseStep (const SplitHoldReleaseRule& r, const V& y, const V& x) noexcept
{
    const V zero (0.0);
    const V excess = greaterOf (x - y, zero);
    const V rate = whereGreater (excess, V (r.rateThreshold), V (r.attackRate), V (r.releaseRate));
    const V target = whereGreater (excess, V (r.targetThreshold), x, V (r.releaseFraction) * x);
    return y + rate * (target - y);
}

// The HoldReleaseRule step over a lane type (double, or LanePair for two followers at once), both
// branches computed and one chosen per lane: the same results as HoldReleaseFollower::process.
template <class Lane>
Lane holdReleaseStep (const HoldReleaseRule& r, Lane y, Lane x) noexcept
{
    using Ops = LaneOps<Lane>;
    const Lane zero = Ops::broadcast (0.0);
    const Lane excess = Ops::whereGreater (x - y, zero, x - y, zero);
    const Lane attack = y + r.attackRate * (x - y);
    const Lane release = y + r.releaseRate * (r.releaseFraction * x - y);
    return Ops::whereGreater (excess, Ops::broadcast (r.threshold), attack, release);
}
} // namespace tavrin
