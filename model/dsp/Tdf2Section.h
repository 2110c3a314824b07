#pragma once

#include "Stereo.h"

#include <array>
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
} // namespace tavrin
