#pragma once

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

template <std::size_t Lanes = kChannels>
struct Tdf2Lanes
{
    std::array<Tdf2State, Lanes> lane {};

    Stereo process (const Tdf2Coefficients& c, const Stereo& x) noexcept
    {
        static_assert (Lanes == kChannels);
        return { lane[0].process (c, x[0]), lane[1].process (c, x[1]) };
    }

    void reset() noexcept { lane = {}; }
};

// N transposed DF2 sections in series with per-lane states; the lanes share the coefficients.
template <std::size_t N, std::size_t Lanes = kChannels>
struct Tdf2Cascade
{
    std::array<std::array<Tdf2State, N>, Lanes> state {};

    double processLane (const std::array<Tdf2Coefficients, N>& c, std::size_t lane, double x) noexcept
    {
        for (std::size_t s = 0; s < N; ++s)
            x = state[lane][s].process (c[s], x);
        return x;
    }

    Stereo process (const std::array<Tdf2Coefficients, N>& c, const Stereo& x) noexcept
    {
        static_assert (Lanes == kChannels);
        return { processLane (c, 0, x[0]), processLane (c, 1, x[1]) };
    }

    void reset() noexcept { state = {}; }
};
} // namespace tavrin
