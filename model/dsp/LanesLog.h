#pragma once

#include "LaneMath.h"
#include "Lanes.h"

namespace tavrin
{
// laneLog of every lane of a Lanes, the constants shared by all pairs: the same operations per
// lane as laneLog of one pair (the reduction of lane_log::ofNormal, pair by pair). Flattened, so
// the pairs share the broadcast constants.
template <std::size_t N>
[[gnu::flatten]] Lanes<N> laneLog (const Lanes<N>& x) noexcept
{
    bool normal = true;
    for (std::size_t i = 0; i < N; ++i)
        normal = normal && lane_log::isPositiveNormal (x[i]);
    if (! normal)
        return Lanes<N>::map ([&] (std::size_t p) { return laneLog (x.pairs[p]); });

    Lanes<N> m, e;
    for (std::size_t p = 0; p < N / 2; ++p)
        lane_log::split (x.pairs[p], m.pairs[p], e.pairs[p]);
    const Lanes<N> large (lane_log::kSqrt2);
    e = whereGreater (m, large, e + Lanes<N> (1.0), e);
    m = whereGreater (m, large, m * Lanes<N> (0.5), m);
    return lane_log::fromReduced (m, e);
}
} // namespace tavrin
