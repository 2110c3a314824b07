#pragma once

#include "NanSafe.h"

#include <array>
#include <cstddef>

namespace tavrin
{
// N doubles handled as one value: a stage that repeats per band and channel runs all its lanes
// through one body written for a lane type V, either double (one lane at a time) or Lanes<N>.
// Every operation is element-wise and is the same IEEE operation per lane as on a double (no
// fused multiply-add, no reordering across lanes), so results are bit-identical to the scalar
// body whatever vector width the compiler picks; at baseline x86-64 the loops become packed SSE2.
// Decisions are selects (whereGreater, maxOf, clampTo), not branches.
template <std::size_t N>
struct Lanes
{
    alignas (16) std::array<double, N> v {};

    Lanes() = default;
    Lanes (double a) noexcept { v.fill (a); } // NOLINT: broadcast, so constants mix with lanes

    double& operator[] (std::size_t i) noexcept { return v[i]; }
    double operator[] (std::size_t i) const noexcept { return v[i]; }

    template <class F>
    static Lanes map (F f) noexcept
    {
        Lanes r;
        for (std::size_t i = 0; i < N; ++i)
            r.v[i] = f (i);
        return r;
    }

    friend Lanes operator+ (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return a.v[i] + b.v[i]; }); }
    friend Lanes operator- (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return a.v[i] - b.v[i]; }); }
    friend Lanes operator* (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return a.v[i] * b.v[i]; }); }
    friend Lanes operator/ (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return a.v[i] / b.v[i]; }); }
    Lanes& operator+= (const Lanes& b) noexcept { return *this = *this + b; }

    // Per lane: a > b ? x : y (false for a NaN).
    friend Lanes whereGreater (const Lanes& a, const Lanes& b, const Lanes& x, const Lanes& y) noexcept
    {
        return map ([&] (std::size_t i) { return a.v[i] > b.v[i] ? x.v[i] : y.v[i]; });
    }
    friend Lanes maxOf (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return maxOf (a.v[i], b.v[i]); }); }
    friend Lanes clampTo (const Lanes& x, const Lanes& lo, const Lanes& hi) noexcept
    {
        return map ([&] (std::size_t i) { return clampTo (x.v[i], lo.v[i], hi.v[i]); });
    }
};

// The scalar lane type's select, for bodies written over V.
constexpr double whereGreater (double a, double b, double x, double y) noexcept { return a > b ? x : y; }
} // namespace tavrin
