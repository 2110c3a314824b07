#pragma once

#include "Stereo.h"

#include <cmath>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TAVRIN_LANE_PAIR_SSE2 1
#endif

namespace tavrin
{
// Two doubles handled as one value: the two channels of a stereo sample, or two independent
// partial sums. Every operation is the same IEEE operation on each lane as the scalar code would
// do (packed SSE2 where available: no fused multiply-add, same rounding), so results are
// bit-identical to per-lane arithmetic.
struct LanePair
{
#if TAVRIN_LANE_PAIR_SSE2
    __m128d v;

    static LanePair load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    static LanePair of (const Stereo& x) noexcept { return load (x.data()); }
    static LanePair broadcast (double a) noexcept { return { _mm_set1_pd (a) }; }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }
    double first() const noexcept { return _mm_cvtsd_f64 (v); }
    double second() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend LanePair operator+ (LanePair a, LanePair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend LanePair operator- (LanePair a, LanePair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend LanePair operator* (LanePair a, LanePair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    friend LanePair operator/ (LanePair a, LanePair b) noexcept { return { _mm_div_pd (a.v, b.v) }; }

    // |a| per lane (the sign bit cleared, as std::fabs).
    static LanePair abs (LanePair a) noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), a.v) }; }
    // Per lane: b where b > a or a is NaN, else a (the larger value, a NaN in a replaced by b).
    static LanePair largerOrReplacingNaN (LanePair a, LanePair b) noexcept
    {
        const __m128d takeB = _mm_or_pd (_mm_cmpgt_pd (b.v, a.v), _mm_cmpunord_pd (a.v, a.v));
        return { _mm_or_pd (_mm_and_pd (takeB, b.v), _mm_andnot_pd (takeB, a.v)) };
    }
    // Per lane: a > b ? x : y, and a < b ? x : y (false for a NaN).
    static LanePair whereGreater (LanePair a, LanePair b, LanePair x, LanePair y) noexcept
    {
        const __m128d m = _mm_cmpgt_pd (a.v, b.v);
        return { _mm_or_pd (_mm_and_pd (m, x.v), _mm_andnot_pd (m, y.v)) };
    }
    static LanePair whereLess (LanePair a, LanePair b, LanePair x, LanePair y) noexcept
    {
        const __m128d m = _mm_cmplt_pd (a.v, b.v);
        return { _mm_or_pd (_mm_and_pd (m, x.v), _mm_andnot_pd (m, y.v)) };
    }
    // Per lane: a > b ? a : b (b where either is NaN), which is exactly what maxpd computes.
    static LanePair greaterOf (LanePair a, LanePair b) noexcept { return { _mm_max_pd (a.v, b.v) }; }
    // Per lane: a < b ? a : b (b where either is NaN), which is exactly what minpd computes.
    static LanePair lesserOf (LanePair a, LanePair b) noexcept { return { _mm_min_pd (a.v, b.v) }; }
#else
    double lane[2];

    static LanePair load (const double* p) noexcept { return { { p[0], p[1] } }; }
    static LanePair of (const Stereo& x) noexcept { return load (x.data()); }
    static LanePair broadcast (double a) noexcept { return { { a, a } }; }
    void store (double* p) const noexcept { p[0] = lane[0]; p[1] = lane[1]; }
    double first() const noexcept { return lane[0]; }
    double second() const noexcept { return lane[1]; }

    friend LanePair operator+ (LanePair a, LanePair b) noexcept { return { { a.lane[0] + b.lane[0], a.lane[1] + b.lane[1] } }; }
    friend LanePair operator- (LanePair a, LanePair b) noexcept { return { { a.lane[0] - b.lane[0], a.lane[1] - b.lane[1] } }; }
    friend LanePair operator* (LanePair a, LanePair b) noexcept { return { { a.lane[0] * b.lane[0], a.lane[1] * b.lane[1] } }; }
    friend LanePair operator/ (LanePair a, LanePair b) noexcept { return { { a.lane[0] / b.lane[0], a.lane[1] / b.lane[1] } }; }

    static LanePair abs (LanePair a) noexcept { return { { std::fabs (a.lane[0]), std::fabs (a.lane[1]) } }; }
    static LanePair largerOrReplacingNaN (LanePair a, LanePair b) noexcept
    {
        return { { (b.lane[0] > a.lane[0] || std::isnan (a.lane[0])) ? b.lane[0] : a.lane[0],
                   (b.lane[1] > a.lane[1] || std::isnan (a.lane[1])) ? b.lane[1] : a.lane[1] } };
    }
    static LanePair whereGreater (LanePair a, LanePair b, LanePair x, LanePair y) noexcept
    {
        return { { a.lane[0] > b.lane[0] ? x.lane[0] : y.lane[0], a.lane[1] > b.lane[1] ? x.lane[1] : y.lane[1] } };
    }
    static LanePair whereLess (LanePair a, LanePair b, LanePair x, LanePair y) noexcept
    {
        return { { a.lane[0] < b.lane[0] ? x.lane[0] : y.lane[0], a.lane[1] < b.lane[1] ? x.lane[1] : y.lane[1] } };
    }
    static LanePair greaterOf (LanePair a, LanePair b) noexcept
    {
        return { { a.lane[0] > b.lane[0] ? a.lane[0] : b.lane[0], a.lane[1] > b.lane[1] ? a.lane[1] : b.lane[1] } };
    }
    static LanePair lesserOf (LanePair a, LanePair b) noexcept
    {
        return { { a.lane[0] < b.lane[0] ? a.lane[0] : b.lane[0], a.lane[1] < b.lane[1] ? a.lane[1] : b.lane[1] } };
    }
#endif

    friend LanePair operator* (double a, LanePair b) noexcept { return broadcast (a) * b; }

    Stereo toStereo() const noexcept
    {
        Stereo s;
        store (s.data());
        return s;
    }
};
// What a body written once over a lane type needs beyond + - * /: Lane = double runs channels
// (or followers) one after the other, Lane = LanePair two at once. Both compute the same
// operations per lane, so the two instantiations give the same bits.
template <class Lane>
struct LaneOps;

template <>
struct LaneOps<double>
{
    static constexpr std::size_t kWidth = 1;
    static double load (const double* p) noexcept { return *p; }
    static void store (double v, double* p) noexcept { *p = v; }
    static double broadcast (double a) noexcept { return a; }
    static double abs (double a) noexcept { return std::fabs (a); }
    static double larger (double a, double b) noexcept { return (b > a || std::isnan (a)) ? b : a; }
    static double whereGreater (double a, double b, double x, double y) noexcept { return a > b ? x : y; }
    static double whereLess (double a, double b, double x, double y) noexcept { return a < b ? x : y; }
    // hi if v > hi, lo if v < lo, else v (a NaN passes through).
    static double clampTo (double v, double lo, double hi) noexcept { return whereGreater (v, hi, hi, whereLess (v, lo, lo, v)); }
};

template <>
struct LaneOps<LanePair>
{
    static constexpr std::size_t kWidth = 2;
    static LanePair load (const double* p) noexcept { return LanePair::load (p); }
    static void store (LanePair v, double* p) noexcept { v.store (p); }
    static LanePair broadcast (double a) noexcept { return LanePair::broadcast (a); }
    static LanePair abs (LanePair a) noexcept { return LanePair::abs (a); }
    static LanePair larger (LanePair a, LanePair b) noexcept { return LanePair::largerOrReplacingNaN (a, b); }
    static LanePair whereGreater (LanePair a, LanePair b, LanePair x, LanePair y) noexcept { return LanePair::whereGreater (a, b, x, y); }
    static LanePair whereLess (LanePair a, LanePair b, LanePair x, LanePair y) noexcept { return LanePair::whereLess (a, b, x, y); }
    static LanePair clampTo (LanePair v, LanePair lo, LanePair hi) noexcept { return whereGreater (v, hi, hi, whereLess (v, lo, lo, v)); }
};
} // namespace tavrin
