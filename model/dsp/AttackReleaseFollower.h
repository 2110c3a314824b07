#pragma once

#include "LanePair.h"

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

// The same step over a lane type (double, or LanePair for two followers at once), by selects:
// the same results as AttackReleaseFollower::process. Returns the new y.
template <class Lane>
Lane attackReleaseStep (const AttackReleaseRates& r, Lane y, Lane x) noexcept
{
    using Ops = LaneOps<Lane>;
    const Lane zero = Ops::broadcast (0.0);
    const Lane d = x - y;
    return y + (r.riseRate * Ops::whereGreater (d, zero, d, zero) + r.fallRate * Ops::whereLess (d, zero, d, zero));
}
} // namespace tavrin
