#pragma once

#include "LanePair.h"
#include "NanSafe.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>

namespace tavrin
{
// N doubles handled as one value, N even: a stage that repeats per band and channel runs all its
// lanes through one body written for a lane type V, either double (one lane at a time) or
// Lanes<N>. Every operation is element-wise and is the same IEEE operation per lane as on a double
// (no fused multiply-add, no reordering across lanes), so results are bit-identical to the scalar
// body. The lanes are LanePairs: packed SSE2 at baseline x86-64, the same code on every x86-64
// CPU. Decisions are selects (whereGreater, greaterOf, atLeast, maxOf, clampTo), not branches.
template <std::size_t N>
struct Lanes
{
    static_assert (N > 0 && N % 2 == 0, "lanes come in pairs");

    std::array<LanePair, N / 2> pairs;

    Lanes() noexcept : Lanes (0.0) {}
    Lanes (double a) noexcept { pairs.fill (LanePair::broadcast (a)); } // NOLINT: broadcast, so constants mix with lanes

    static Lanes of (const std::array<double, N>& a) noexcept
    {
        return map ([&] (std::size_t i) { return LanePair::load (&a[2 * i]); });
    }

    // Lanes 2p and 2p + 1 from pair p (a stereo value), and back.
    template <class PairOf>
    static Lanes ofPairs (PairOf pairOf) noexcept
    {
        return map ([&] (std::size_t p) { return LanePair::of (pairOf (p)); });
    }
    // Lanes 2p and 2p + 1 both valueOf (p).
    template <class ValueOf>
    static Lanes broadcastPairs (ValueOf valueOf) noexcept
    {
        return map ([&] (std::size_t p) { return LanePair::broadcast (valueOf (p)); });
    }
    template <class PairOf>
    void storePairs (PairOf pairOf) const noexcept
    {
        for (std::size_t p = 0; p < N / 2; ++p)
            pairs[p].store (pairOf (p).data());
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
    friend Lanes greaterOf (const Lanes& a, const Lanes& b) noexcept
    {
        return map ([&] (std::size_t i) { return LanePair::greaterOf (a.pairs[i], b.pairs[i]); });
    }
    friend Lanes lesserOf (const Lanes& a, const Lanes& b) noexcept
    {
        return map ([&] (std::size_t i) { return LanePair::lesserOf (a.pairs[i], b.pairs[i]); });
    }
    friend Lanes absOf (const Lanes& a) noexcept
    {
        return map ([&] (std::size_t i) { return LanePair::abs (a.pairs[i]); });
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
// a > b ? a : b (b where either is NaN), one packed max on lanes.
constexpr double greaterOf (double a, double b) noexcept { return a > b ? a : b; }
// a < b ? a : b (b where either is NaN), one packed min on lanes.
constexpr double lesserOf (double a, double b) noexcept { return a < b ? a : b; }

// |a| of the scalar lane type (the sign bit cleared), for bodies written over V.
inline double absOf (double a) noexcept { return std::fabs (a); }

// v raised to lo where v < lo, a NaN passed through: clampTo (v, lo, +inf) in one max.
template <class V>
V atLeast (const V& v, const V& lo) noexcept
{
    return greaterOf (lo, v);
}

// The lane type that steps `width` lanes at once: double for one, Lanes otherwise.
template <std::size_t width>
using LanesOf = std::conditional_t<width == 1, double, Lanes<width>>;

// A value of lane type V from as many consecutive doubles at p as it has lanes, and back.
template <class V>
V loadLanes (const double* p) noexcept
{
    if constexpr (std::is_same_v<V, double>)
        return *p;
    else
        return V::map ([&] (std::size_t i) { return LanePair::load (p + 2 * i); });
}
inline void storeLanes (double v, double* p) noexcept { *p = v; }
template <std::size_t N>
void storeLanes (const Lanes<N>& v, double* p) noexcept
{
    for (std::size_t i = 0; i < N / 2; ++i)
        v.pairs[i].store (p + 2 * i);
}

// LaneOps over Lanes: the LanePair operations pair by pair.
template <std::size_t N>
struct LaneOps<Lanes<N>>
{
    using V = Lanes<N>;
    using PairOps = LaneOps<LanePair>;
    static constexpr std::size_t kWidth = N;
    static V load (const double* p) noexcept { return loadLanes<V> (p); }
    static void store (const V& v, double* p) noexcept { storeLanes (v, p); }
    static V broadcast (double a) noexcept { return V (a); }
    static V whereGreater (const V& a, const V& b, const V& x, const V& y) noexcept
    {
        return V::map ([&] (std::size_t i) { return PairOps::whereGreater (a.pairs[i], b.pairs[i], x.pairs[i], y.pairs[i]); });
    }
    static V clampTo (const V& v, const V& lo, const V& hi) noexcept
    {
        return V::map ([&] (std::size_t i) { return PairOps::clampTo (v.pairs[i], lo.pairs[i], hi.pairs[i]); });
    }
};

// Lane j of a value of either lane type.
constexpr double laneAt (double v, std::size_t) noexcept { return v; }
template <std::size_t N>
double laneAt (const Lanes<N>& v, std::size_t j) noexcept { return v[j]; }
} // namespace tavrin
