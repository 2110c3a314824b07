#pragma once

#include "Df2Section.h"
#include "LanePair.h"
#include "OnePole.h"
#include "Tdf2Section.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace tavrin
{
// Filter sections stepped over a lane type: double takes one lane (channel) at a time, LanePair
// two at once. The packed forms hold their coefficients already broadcast, so a step multiplies by
// them directly. Per lane the operations are those of Df2State, Tdf2State and OnePoleLowPass /
// OnePoleHighPass, so every lane type gives the same bits.
struct Df2PairCoefficients
{
    LanePair g, c1, c2, b1, b2;
};

// The same for sections whose b2 is exactly 1 (Butterworth and elliptic ones): the second tap is
// added as it is, which is what multiplying it by 1 gives.
struct Df2UnitB2PairCoefficients
{
    LanePair g, c1, c2, b1;
};

struct Tdf2PairCoefficients
{
    LanePair b0, b1, b2, a1, a2;
};

struct OnePolePairCoefficients
{
    LanePair k, p;
};

// The coefficient types a lane type steps with: the scalar ones for double.
template <class Lane>
struct SectionCoefficients
{
    using Df2 = Df2Coefficients;
    using Tdf2 = Tdf2Coefficients;
    using OnePole = OnePoleCoefficients;
};

template <>
struct SectionCoefficients<LanePair>
{
    using Df2 = Df2PairCoefficients;
    using Tdf2 = Tdf2PairCoefficients;
    using OnePole = OnePolePairCoefficients;
};

// Coefficients in the form a lane type steps with (a copy for double).
template <class Lane>
typename SectionCoefficients<Lane>::Df2 inLanes (const Df2Coefficients& c) noexcept
{
    if constexpr (std::is_same_v<Lane, double>)
        return c;
    else
        return { LanePair::broadcast (c.g), LanePair::broadcast (c.c1), LanePair::broadcast (c.c2),
                 LanePair::broadcast (c.b1), LanePair::broadcast (c.b2) };
}

template <class Lane>
typename SectionCoefficients<Lane>::Tdf2 inLanes (const Tdf2Coefficients& c) noexcept
{
    if constexpr (std::is_same_v<Lane, double>)
        return c;
    else
        return { LanePair::broadcast (c.b0), LanePair::broadcast (c.b1), LanePair::broadcast (c.b2),
                 LanePair::broadcast (c.a1), LanePair::broadcast (c.a2) };
}

template <class Lane>
typename SectionCoefficients<Lane>::OnePole inLanes (const OnePoleCoefficients& c) noexcept
{
    if constexpr (std::is_same_v<Lane, double>)
        return c;
    else
        return { LanePair::broadcast (c.k), LanePair::broadcast (c.p) };
}

template <class Lane, class Coefficients, std::size_t N>
auto inLanes (const std::array<Coefficients, N>& c) noexcept
{
    std::array<decltype (inLanes<Lane> (c[0])), N> r {};
    for (std::size_t s = 0; s < N; ++s)
        r[s] = inLanes<Lane> (c[s]);
    return r;
}

template <class T>
struct IsDf2Table : std::false_type
{
};
template <std::size_t N>
struct IsDf2Table<std::array<Df2Coefficients, N>> : std::true_type
{
};

template <std::size_t N>
constexpr bool hasUnitB2 (const std::array<Df2Coefficients, N>& c) noexcept
{
    for (const auto& section : c)
        if (section.b2 != 1.0)
            return false;
    return true;
}

// A constant table of sections in the form the lane type steps with; a packed table of direct
// form II sections that all have b2 = 1 leaves that multiply out.
template <class Lane, const auto& table>
auto constantSectionsIn() noexcept
{
    using Table = std::remove_cv_t<std::remove_reference_t<decltype (table)>>;
    if constexpr (! std::is_same_v<Lane, double> && IsDf2Table<Table>::value)
    {
        if constexpr (hasUnitB2 (table))
        {
            std::array<Df2UnitB2PairCoefficients, std::tuple_size_v<Table>> r {};
            for (std::size_t s = 0; s < r.size(); ++s)
                r[s] = { LanePair::broadcast (table[s].g), LanePair::broadcast (table[s].c1),
                         LanePair::broadcast (table[s].c2), LanePair::broadcast (table[s].b1) };
            return r;
        }
        else
            return inLanes<Lane> (table);
    }
    else
        return inLanes<Lane> (table);
}

// The same, made once per table: sectionsIn<Lane, kTable> in a body written over the lane type.
template <class Lane, const auto& table>
inline const auto sectionsIn = constantSectionsIn<Lane, table>();

// Of coefficients kept in both forms (designed at run time), the one the lane type steps with.
template <class Lane, class Scalar, class Pairs>
const auto& coefficientsFor (const Scalar& scalar, const Pairs& pairs) noexcept
{
    if constexpr (std::is_same_v<Lane, double>)
        return scalar;
    else
        return pairs;
}

// b2 times the second tap of a direct form II section.
template <class Lane, class Coefficients>
Lane secondTap (const Coefficients& c, Lane w2) noexcept
{
    return c.b2 * w2;
}

inline LanePair secondTap (const Df2UnitB2PairCoefficients&, LanePair w2) noexcept
{
    return w2;
}

// The sections of a cascade stepped for lane(s) starting at `lane`.
template <class Lane, std::size_t N, std::size_t L, class Coefficients>
Lane stepLanes (Df2Cascade<N, L>& f, const std::array<Coefficients, N>& c, std::size_t lane, Lane x) noexcept
{
    using Ops = LaneOps<Lane>;
    for (std::size_t s = 0; s < N; ++s)
    {
        const Lane w1 = Ops::load (&f.state[s].w1[lane]);
        const Lane w2 = Ops::load (&f.state[s].w2[lane]);
        const Lane w = c[s].g * x + c[s].c1 * w1 + c[s].c2 * w2;
        x = w + c[s].b1 * w1 + secondTap (c[s], w2);
        Ops::store (w1, &f.state[s].w2[lane]);
        Ops::store (w, &f.state[s].w1[lane]);
    }
    return x;
}

// Only the first `count` sections, for cascades whose remaining sections pass their input unchanged
// (their states stay as they are).
template <class Lane, std::size_t N, std::size_t L, class Coefficients>
Lane stepLanes (Tdf2Cascade<N, L>& f, const std::array<Coefficients, N>& c, std::size_t lane, Lane x, std::size_t count = N) noexcept
{
    using Ops = LaneOps<Lane>;
    for (std::size_t s = 0; s < count; ++s)
    {
        double* z1 = &f.state[s].z1[lane];
        double* z2 = &f.state[s].z2[lane];
        const Lane y = c[s].b0 * x + Ops::load (z1);
        Ops::store (c[s].b1 * x - c[s].a1 * y + Ops::load (z2), z1);
        Ops::store (c[s].b2 * x - c[s].a2 * y, z2);
        x = y;
    }
    return x;
}

// a > b ? a : b per lane (b where either is NaN): one packed max on a LanePair. For a non-NaN b
// this is LaneOps::larger (b, a) exactly, and LaneOps::larger (a, b) too when b is not zero.
template <class Lane>
Lane greaterLane (Lane a, Lane b) noexcept
{
    if constexpr (std::is_same_v<Lane, double>)
        return a > b ? a : b;
    else
        return LanePair::greaterOf (a, b);
}

// The number of sections up to the last one that is not a pass-through (y = x).
template <std::size_t N>
std::size_t sectionsBeforePassThrough (const std::array<Tdf2Coefficients, N>& s) noexcept
{
    std::size_t n = N;
    while (n > 0 && s[n - 1].b0 == 1.0 && s[n - 1].b1 == 0.0 && s[n - 1].b2 == 0.0 && s[n - 1].a1 == 0.0 && s[n - 1].a2 == 0.0)
        --n;
    return n;
}

// First-order smoothers, one state per lane side by side.
template <std::size_t L = kChannels>
struct OnePoleLanes
{
    std::array<double, L> w1 {};

    template <class Lane, class Coefficients>
    Lane lowPass (const Coefficients& c, std::size_t lane, Lane x) noexcept
    {
        const Lane previous = LaneOps<Lane>::load (&w1[lane]);
        const Lane w = c.k * x + c.p * previous;
        LaneOps<Lane>::store (w, &w1[lane]);
        return w + previous;
    }

    template <class Lane, class Coefficients>
    Lane highPass (const Coefficients& c, std::size_t lane, Lane x) noexcept
    {
        const Lane previous = LaneOps<Lane>::load (&w1[lane]);
        const Lane w = c.k * x + c.p * previous;
        LaneOps<Lane>::store (w, &w1[lane]);
        return w - previous;
    }

    void reset() noexcept { w1 = {}; }
};
} // namespace tavrin
