#pragma once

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
};
} // namespace tavrin
