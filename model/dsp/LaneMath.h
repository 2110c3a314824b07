#pragma once

#include "LanePair.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tavrin
{
// Natural logarithm and exponential (one lane or a LanePair) from + - * / and bit
// operations only (fdlibm's reductions and polynomials, error below 1 ulp). They take the same
// operations in the same order on every CPU, unlike the maths library's log and exp, which pick
// a variant by CPU.
//
// The reductions and coefficients come from fdlibm, whose notice they keep:
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this software is freely granted,
// provided that this notice is preserved.
namespace lane_log
{
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kSqrt2 = 1.41421356237309504880;
constexpr double kLg1 = 6.666666666666735130e-01;
constexpr double kLg2 = 3.999999999940941908e-01;
constexpr double kLg3 = 2.857142874366239149e-01;
constexpr double kLg4 = 2.222219843214978396e-01;
constexpr double kLg5 = 1.818357216161805012e-01;
constexpr double kLg6 = 1.531383769920937332e-01;
constexpr double kLg7 = 1.479819860511658591e-01;

constexpr uint64_t kMantissaBits = 0x000fffffffffffffull;
constexpr uint64_t kOneBits = 0x3ff0000000000000ull;
constexpr int kExponentBias = 1023;
constexpr double kSubnormalScale = 18014398509481984.0;   // 2^54
constexpr double kSubnormalExponent = 54.0;
constexpr double kLn2 = 0.69314718055994530942;

// log(m * 2^e) for m in [sqrt(1/2), sqrt(2)).
template <class Lane>
Lane fromReduced (Lane m, Lane e) noexcept
{
    using Ops = LaneOps<Lane>;
    const auto c = [] (double v) { return Ops::broadcast (v); };
    const Lane f = m - c (1.0);
    const Lane s = f / (c (2.0) + f);
    const Lane z = s * s;
    const Lane w = z * z;
    const Lane t1 = w * (c (kLg2) + w * (c (kLg4) + w * c (kLg6)));
    const Lane t2 = z * (c (kLg1) + w * (c (kLg3) + w * (c (kLg5) + w * c (kLg7))));
    const Lane r = t2 + t1;
    const Lane halfSquare = c (0.5) * f * f;
    return e * c (kLn2High) - ((halfSquare - (s * (halfSquare + r) + e * c (kLn2Low))) - f);
}

// A positive normal x as m in [1, 2) and its unbiased exponent e, by its bits.
inline void split (double x, double& m, double& e) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    e = static_cast<double> (static_cast<int> (bits >> 52) - kExponentBias);
    bits = (bits & kMantissaBits) | kOneBits;
    std::memcpy (&m, &bits, sizeof m);
}

inline void split (LanePair x, LanePair& m, LanePair& e) noexcept
{
#if TAVRIN_LANE_PAIR_SSE2
    const __m128i bits = _mm_castpd_si128 (x.v);
    const __m128i biased = _mm_shuffle_epi32 (_mm_srli_epi64 (bits, 52), _MM_SHUFFLE (3, 3, 2, 0));
    e = { _mm_sub_pd (_mm_cvtepi32_pd (biased), _mm_set1_pd (kExponentBias)) };
    const __m128i mantissa = _mm_and_si128 (bits, _mm_set1_epi64x (static_cast<long long> (kMantissaBits)));
    m = { _mm_castsi128_pd (_mm_or_si128 (mantissa, _mm_set1_epi64x (static_cast<long long> (kOneBits)))) };
#else
    split (x.lane[0], m.lane[0], e.lane[0]);
    split (x.lane[1], m.lane[1], e.lane[1]);
#endif
}

// log of a positive normal x.
template <class Lane>
Lane ofNormal (Lane x) noexcept
{
    using Ops = LaneOps<Lane>;
    Lane m, e;
    split (x, m, e);
    // m above sqrt(2) moves to [sqrt(1/2), 1) with the exponent one up; both steps are exact.
    const Lane large = Ops::broadcast (kSqrt2);
    e = Ops::whereGreater (m, large, e + Ops::broadcast (1.0), e);
    m = Ops::whereGreater (m, large, m * Ops::broadcast (0.5), m);
    return fromReduced (m, e);
}

// Every other input, one lane at a time: 0 gives -inf, below 0 or NaN gives NaN, +inf gives +inf,
// a subnormal is scaled into the normal range first.
inline double ofAnyOther (double x) noexcept
{
    if (x != x || x < 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (x > std::numeric_limits<double>::max())
        return x;
    return ofNormal (x * kSubnormalScale) - kSubnormalExponent * kLn2;
}

inline bool isPositiveNormal (double x) noexcept
{
    return x >= std::numeric_limits<double>::min() && x <= std::numeric_limits<double>::max();
}
} // namespace lane_log

inline double laneLog (double x) noexcept
{
    return lane_log::isPositiveNormal (x) ? lane_log::ofNormal (x) : lane_log::ofAnyOther (x);
}

inline LanePair laneLog (LanePair x) noexcept
{
    if (lane_log::isPositiveNormal (x.first()) && lane_log::isPositiveNormal (x.second()))
        return lane_log::ofNormal (x);
    return LanePair::load (std::array<double, 2> { laneLog (x.first()), laneLog (x.second()) }.data());
}

namespace lane_exp
{
constexpr double kOverflow = 7.09782712893383973096e+02;    // above: +inf
constexpr double kUnderflow = -7.45133219101941108420e+02;  // below: 0
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kP1 = 1.66666666666666019037e-01;
constexpr double kP2 = -2.77777777770155933842e-03;
constexpr double kP3 = 6.61375632143793436117e-05;
constexpr double kP4 = -1.65339022054652515390e-06;
constexpr double kP5 = 4.13813679705723846039e-08;
constexpr int kLowestNormalExponent = -1021;
constexpr int kSubnormalShift = 1000;
constexpr double kTwoToMinus1000 = 9.33263618503218878990e-302;

// y * 2^k by adding k to y's exponent bits (y near 1, the result normal).
inline double withExponentRaised (double y, int k) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &y, sizeof bits);
    bits += static_cast<uint64_t> (static_cast<int64_t> (k)) << 52;
    std::memcpy (&y, &bits, sizeof y);
    return y;
}
} // namespace lane_exp

inline double laneExp (double x) noexcept
{
    using namespace lane_exp;
    using namespace lane_log;
    if (x != x)
        return x + x;
    if (x > kOverflow)
        return std::numeric_limits<double>::infinity();
    if (x < kUnderflow)
        return 0.0;
    // x = k ln2 + r, |r| <= ln2 / 2, then exp(r) from a rational approximation.
    const int k = static_cast<int> (kInvLn2 * x + (x < 0.0 ? -0.5 : 0.5));
    const double t = static_cast<double> (k);
    const double high = x - t * kLn2High;
    const double low = t * kLn2Low;
    const double r = high - low;
    const double r2 = r * r;
    const double c = r - r2 * (kP1 + r2 * (kP2 + r2 * (kP3 + r2 * (kP4 + r2 * kP5))));
    const double y = 1.0 - ((low - (r * c) / (2.0 - c)) - high);
    if (k >= kLowestNormalExponent)
        return withExponentRaised (y, k);
    return withExponentRaised (y, k + kSubnormalShift) * kTwoToMinus1000;
}

namespace lane_exp
{
// Inputs of at most this magnitude give a normal result: the packed form needs no other case.
constexpr double kModerateLimit = 700.0;

#if TAVRIN_LANE_PAIR_SSE2
// laneExp of two moderate lanes at once, the same operations per lane.
inline LanePair ofModerate (LanePair x) noexcept
{
    using lane_log::kLn2High;
    using lane_log::kLn2Low;
    const auto c = [] (double v) { return LanePair::broadcast (v); };
    const LanePair half = LanePair::whereLess (x, c (0.0), c (-0.5), c (0.5));
    const __m128i k = _mm_cvttpd_epi32 ((c (kInvLn2) * x + half).v);   // truncated, as the cast to int
    const LanePair t { _mm_cvtepi32_pd (k) };
    const LanePair high = x - t * c (kLn2High);
    const LanePair low = t * c (kLn2Low);
    const LanePair r = high - low;
    const LanePair r2 = r * r;
    const LanePair p = r - r2 * (c (kP1) + r2 * (c (kP2) + r2 * (c (kP3) + r2 * (c (kP4) + r2 * c (kP5)))));
    const LanePair y = c (1.0) - ((low - (r * p) / (c (2.0) - p)) - high);
    // k added to each lane's exponent bits: only its low 12 bits reach them, as in the scalar add.
    const __m128i raise = _mm_slli_epi64 (_mm_shuffle_epi32 (k, _MM_SHUFFLE (1, 1, 0, 0)), 52);
    return { _mm_castsi128_pd (_mm_add_epi64 (_mm_castpd_si128 (y.v), raise)) };
}

inline bool bothModerate (LanePair x) noexcept
{
    return _mm_movemask_pd (_mm_cmple_pd (LanePair::abs (x).v, _mm_set1_pd (kModerateLimit))) == 3;
}
#endif
} // namespace lane_exp

// Both lanes at once where both are moderate, else one lane at a time: the same bits as laneExp
// per lane.
inline LanePair laneExp (LanePair x) noexcept
{
#if TAVRIN_LANE_PAIR_SSE2
    if (lane_exp::bothModerate (x))
        return lane_exp::ofModerate (x);
#endif
    return LanePair::load (std::array<double, 2> { laneExp (x.first()), laneExp (x.second()) }.data());
}
} // namespace tavrin
