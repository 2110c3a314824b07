#pragma once

namespace tavrin
{
// Asymmetric level follower: the distance to the input is closed at one rate upwards and at
// another downwards:
//   y <- y + riseRate * max(0, x - y) + fallRate * min(0, x - y)
// A NaN input leaves y unchanged.
struct AttackReleaseRates
{
    double riseRate = 1.0;
    double fallRate = 0.0;
};

struct AttackReleaseFollower
{
    double y = 0.0;

    double process (const AttackReleaseRates& r, double x) noexcept
    {
        const double d = x - y;
        y += r.riseRate * (d > 0.0 ? d : 0.0) + r.fallRate * (d < 0.0 ? d : 0.0);
        return y;
    }

    void reset() noexcept { y = 0.0; }
};
} // namespace tavrin
