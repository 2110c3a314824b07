#pragma once

#include "LanePair.h"
#include "Stereo.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace tavrin
{
// Transposed direct form II section (designed filters), a0 already divided out:
//   y  = b0*x + z1
//   z1 = b1*x - a1*y + z2
//   z2 = b2*x - a2*y
struct Tdf2Coefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
};

// A designed second-order section as the design routines return it, leading denominator
// coefficient a0 included. The default is a pass-through section.
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a0 = 1.0, a1 = 0.0, a2 = 0.0;
};

// Divides b0, b1, b2, a1, a2 by a0, except when a0 is 0, 1, infinite or NaN: then the
// coefficients are used as stored.
inline Tdf2Coefficients normalizedByA0 (const BiquadCoefficients& c) noexcept
{
    const double a0 = c.a0;
    if (a0 == 0.0 || a0 == 1.0 || ! std::isfinite (a0))
        return { c.b0, c.b1, c.b2, c.a1, c.a2 };
    return { c.b0 / a0, c.b1 / a0, c.b2 / a0, c.a1 / a0, c.a2 / a0 };
}

struct Tdf2State
{
    double z1 = 0.0;
    double z2 = 0.0;

    double process (const Tdf2Coefficients& c, double x) noexcept
    {
        const double y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void reset() noexcept { z1 = z2 = 0.0; }
};

// One section's states for each lane, side by side, so a stereo pair runs through both lanes at
// once with the same operations as Tdf2State::process on each lane.
template <std::size_t Lanes = kChannels>
struct Tdf2LaneStates
{
    std::array<double, Lanes> z1 {};
    std::array<double, Lanes> z2 {};

    double processLane (const Tdf2Coefficients& c, std::size_t lane, double x) noexcept
    {
        Tdf2State section { z1[lane], z2[lane] };
        const double y = section.process (c, x);
        z1[lane] = section.z1;
        z2[lane] = section.z2;
        return y;
    }

    LanePair process (const Tdf2Coefficients& c, LanePair x) noexcept
    {
        static_assert (Lanes == 2);
        const LanePair y = c.b0 * x + LanePair::load (z1.data());
        (c.b1 * x - c.a1 * y + LanePair::load (z2.data())).store (z1.data());
        (c.b2 * x - c.a2 * y).store (z2.data());
        return y;
    }

    // n stereo pairs in place, the states kept in registers over the block; the same operations
    // per lane and sample as process(). Count is int, or a compile-time constant.
    template <class Count>
    void processBlock (const Tdf2Coefficients& c, Stereo* x, Count n) noexcept
    {
        static_assert (Lanes == 2);
        const LanePair b0 = LanePair::broadcast (c.b0), b1 = LanePair::broadcast (c.b1), b2 = LanePair::broadcast (c.b2),
                       a1 = LanePair::broadcast (c.a1), a2 = LanePair::broadcast (c.a2);
        LanePair s1 = LanePair::load (z1.data());
        LanePair s2 = LanePair::load (z2.data());
        for (int i = 0; i < n; ++i)
        {
            const LanePair in = LanePair::of (x[i]);
            const LanePair y = b0 * in + s1;
            s1 = b1 * in - a1 * y + s2;
            s2 = b2 * in - a2 * y;
            y.store (x[i].data());
        }
        s1.store (z1.data());
        s2.store (z2.data());
    }
};

template <std::size_t Lanes = kChannels>
struct Tdf2Lanes
{
    Tdf2LaneStates<Lanes> states {};

    double processLane (const Tdf2Coefficients& c, std::size_t lane, double x) noexcept
    {
        return states.processLane (c, lane, x);
    }

    Stereo process (const Tdf2Coefficients& c, const Stereo& x) noexcept
    {
        static_assert (Lanes == kChannels);
        return states.process (c, LanePair::of (x)).toStereo();
    }

    void reset() noexcept { states = {}; }
};

// N transposed DF2 sections in series with per-lane states; the lanes share the coefficients.
template <std::size_t N, std::size_t Lanes = kChannels>
struct Tdf2Cascade
{
    std::array<Tdf2LaneStates<Lanes>, N> state {};

    double processLane (const std::array<Tdf2Coefficients, N>& c, std::size_t lane, double x) noexcept
    {
        for (std::size_t s = 0; s < N; ++s)
            x = state[s].processLane (c[s], lane, x);
        return x;
    }

    Stereo process (const std::array<Tdf2Coefficients, N>& c, const Stereo& x) noexcept
    {
        static_assert (Lanes == kChannels);
        LanePair v = LanePair::of (x);
        for (std::size_t s = 0; s < N; ++s)
            v = state[s].process (c[s], v);
        return v.toStereo();
    }

    // n stereo pairs in place through the first `count` sections, one section after the other
    // over the whole block (all N when count is N). Cascades whose remaining sections pass their
    // input unchanged run only the first ones; the other states stay as they are.
    template <class Count>
    void processBlock (const std::array<Tdf2Coefficients, N>& c, std::size_t count, Stereo* x, Count n) noexcept
    {
        static_assert (Lanes == kChannels);
        for (std::size_t s = 0; s < count; ++s)
            state[s].processBlock (c[s], x, n);
    }

    void reset() noexcept { state = {}; }
};
} // namespace tavrin
