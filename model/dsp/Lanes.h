#pragma once

#include "LanePair.h"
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
// Decisions are selects (whereGreater, maxOf, clampTo), not branches. An even count is built
// from LanePairs (packed SSE2 at baseline x86-64, the same code on every x86-64 CPU); the
// general form below serves odd counts, one lane at a time in the exact model.
template <std::size_t N, bool Paired = (N % 2 == 0)>
struct Lanes
{
    alignas (16) std::array<double, N> v {};

    Lanes() = default;
    Lanes (double a) noexcept { v.fill (a); } // NOLINT: broadcast, so constants mix with lanes

    static Lanes of (const std::array<double, N>& a) noexcept
    {
        Lanes r;
        r.v = a;
        return r;
    }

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

template <std::size_t N>
struct Lanes<N, true>
{
    std::array<LanePair, N / 2> pairs;

    Lanes() noexcept : Lanes (0.0) {}
    Lanes (double a) noexcept { pairs.fill (LanePair::broadcast (a)); } // NOLINT: broadcast, as above

    static Lanes of (const std::array<double, N>& a) noexcept
    {
        return map ([&] (std::size_t i) { return LanePair::load (&a[2 * i]); });
    }

    double& operator[] (std::size_t i) noexcept { return reinterpret_cast<double*> (pairs.data())[i]; }
    double operator[] (std::size_t i) const noexcept { return reinterpret_cast<const double*> (pairs.data())[i]; }

    template <class F>
    static Lanes map (F f) noexcept
    {
        Lanes r;
        for (std::size_t i = 0; i < N / 2; ++i)
            r.pairs[i] = f (i);
        return r;
    }

    friend Lanes operator+ (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return a.pairs[i] + b.pairs[i]; }); }
    friend Lanes operator- (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return a.pairs[i] - b.pairs[i]; }); }
    friend Lanes operator* (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return a.pairs[i] * b.pairs[i]; }); }
    friend Lanes operator/ (const Lanes& a, const Lanes& b) noexcept { return map ([&] (std::size_t i) { return a.pairs[i] / b.pairs[i]; }); }

    friend Lanes whereGreater (const Lanes& a, const Lanes& b, const Lanes& x, const Lanes& y) noexcept
    {
        return map ([&] (std::size_t i) { return LanePair::whereGreater (a.pairs[i], b.pairs[i], x.pairs[i], y.pairs[i]); });
    }
    friend Lanes maxOf (const Lanes& a, const Lanes& b) noexcept
    {
        return map ([&] (std::size_t i) { return LanePair::largerOrReplacingNaN (a.pairs[i], b.pairs[i]); });
    }
    friend Lanes clampTo (const Lanes& x, const Lanes& lo, const Lanes& hi) noexcept
    {
        return map ([&] (std::size_t i) {
            return LanePair::whereGreater (x.pairs[i], hi.pairs[i], hi.pairs[i],
                                           LanePair::whereLess (x.pairs[i], lo.pairs[i], lo.pairs[i], x.pairs[i]));
        });
    }
};

// The scalar lane type's select, for bodies written over V.
constexpr double whereGreater (double a, double b, double x, double y) noexcept { return a > b ? x : y; }
} // namespace tavrin
