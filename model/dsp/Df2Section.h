#pragma once

#include "LanePair.h"
#include "Stereo.h"

#include <array>
#include <cstddef>

namespace tavrin
{
// Direct form II second-order section with an input gain, numerator normalised to b0 = 1:
//   w[n] = g*x[n] + c1*w[n-1] + c2*w[n-2]
//   y[n] = w[n] + b1*w[n-1] + b2*w[n-2]
// Butterworth low-pass sections use b1 = 2, b2 = 1; high-pass sections b1 = -2, b2 = 1;
// elliptic sections carry their own b1 with b2 = 1.
struct Df2Coefficients
{
    double g = 1.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double b1 = 0.0;
    double b2 = 1.0;

    static constexpr Df2Coefficients butterworthLowPass (double g, double c1, double c2) noexcept { return { g, c1, c2, 2.0, 1.0 }; }
    static constexpr Df2Coefficients butterworthHighPass (double g, double c1, double c2) noexcept { return { g, c1, c2, -2.0, 1.0 }; }
    static constexpr Df2Coefficients elliptic (double g, double c1, double c2, double b1) noexcept { return { g, c1, c2, b1, 1.0 }; }
};

struct Df2State
{
    double w1 = 0.0;
    double w2 = 0.0;

    double process (const Df2Coefficients& c, double x) noexcept
    {
        const double w = c.g * x + c.c1 * w1 + c.c2 * w2;
        const double y = w + c.b1 * w1 + c.b2 * w2;
        w2 = w1;
        w1 = w;
        return y;
    }

    void reset() noexcept { w1 = w2 = 0.0; }
};

// A cascade of N sections with per-lane states; Lanes channels share the coefficients. The
// states of a section lie side by side, so a stereo pair runs through both lanes at once.
template <std::size_t N, std::size_t Lanes = kChannels>
struct Df2Cascade
{
    struct SectionStates
    {
        std::array<double, Lanes> w1 {};
        std::array<double, Lanes> w2 {};
    };
    std::array<SectionStates, N> state {};

    double processLane (const std::array<Df2Coefficients, N>& c, std::size_t lane, double x) noexcept
    {
        for (std::size_t s = 0; s < N; ++s)
        {
            Df2State section { state[s].w1[lane], state[s].w2[lane] };
            x = section.process (c[s], x);
            state[s].w1[lane] = section.w1;
            state[s].w2[lane] = section.w2;
        }
        return x;
    }

    // Both lanes together: the same operations as Df2State::process on each lane.
    Stereo process (const std::array<Df2Coefficients, N>& c, const Stereo& x) noexcept
    {
        static_assert (Lanes == kChannels);
        LanePair v = LanePair::of (x);
        for (std::size_t s = 0; s < N; ++s)
        {
            const LanePair w1 = LanePair::load (state[s].w1.data());
            const LanePair w2 = LanePair::load (state[s].w2.data());
            const LanePair w = c[s].g * v + c[s].c1 * w1 + c[s].c2 * w2;
            v = w + c[s].b1 * w1 + c[s].b2 * w2;
            w1.store (state[s].w2.data());
            w.store (state[s].w1.data());
        }
        return v.toStereo();
    }

    // n stereo pairs in place, one section after the other over the whole block (each section's
    // states stay in registers); the same operations per lane and sample as process(). Count is
    // int, or a compile-time constant for a fixed length.
    template <class Count>
    void processBlock (const std::array<Df2Coefficients, N>& c, Stereo* x, Count n) noexcept
    {
        static_assert (Lanes == kChannels);
        for (std::size_t s = 0; s < N; ++s)
        {
            const LanePair g = LanePair::broadcast (c[s].g), c1 = LanePair::broadcast (c[s].c1),
                           c2 = LanePair::broadcast (c[s].c2), b1 = LanePair::broadcast (c[s].b1),
                           b2 = LanePair::broadcast (c[s].b2);
            LanePair w1 = LanePair::load (state[s].w1.data());
            LanePair w2 = LanePair::load (state[s].w2.data());
            for (int i = 0; i < n; ++i)
            {
                const LanePair w = g * LanePair::of (x[i]) + c1 * w1 + c2 * w2;
                (w + b1 * w1 + b2 * w2).store (x[i].data());
                w2 = w1;
                w1 = w;
            }
            w1.store (state[s].w1.data());
            w2.store (state[s].w2.data());
        }
    }

    void reset() noexcept { state = {}; }
};
} // namespace tavrin
