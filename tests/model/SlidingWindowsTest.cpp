#include "model/Numerics.h"
#include "model/dsp/MovingMaximum.h"
#include "model/dsp/SlidingBellWindow.h"
#include "model/dsp/WindowedHistory.h"
#include "model/stages/OutputLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace tavrin;

TEST (WindowedHistory, MatchesADirectConvolutionOfCurrentAndPastValues)
{
    std::array<double, 5> window { 0.1, 0.2, 0.4, 0.2, 0.1 };
    WindowedHistory<5> history;
    std::vector<double> x;
    std::mt19937 rng (3);
    std::uniform_real_distribution<double> u (-1.0, 1.0);
    for (int n = 0; n < 40; ++n)
    {
        x.push_back (u (rng));
        double expected = 0.0;
        for (int k = 0; k < 5; ++k)
            expected += window[static_cast<std::size_t> (k)] * (n - k >= 0 ? x[static_cast<std::size_t> (n - k)] : 0.0);
        EXPECT_NEAR (history.process (window, x.back()), expected, 1e-15) << n;
    }
}

// The recursive form of the limiter's windows against the tabulated one: a long run of varied
// values (a full-scale burst, silence, steady levels) stays within a tiny relative distance, and a
// NaN that entered is gone once it has left the stored values and the sums have been rebuilt.
TEST (SlidingBellWindow, FollowsTheTabulatedWindowAndRecoversFromNaN)
{
    TabulatedBellWindow<kLevelWindowTaps> tabulated;
    SlidingBellWindow<kLevelWindowTaps> sliding;
    uint32_t seed = 7u;
    double worst = 0.0;
    for (int n = 0; n < 200000; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double> (seed >> 8) / 16777216.0;
        const double x = n < 50000 ? 1.0 + 3.0 * noise : (n < 60000 ? 1000.0 * noise : (n < 100000 ? 0.0 : 1.0 + noise));
        const double a = tabulated.process (x), b = sliding.process (x);
        worst = std::max (worst, std::abs (a - b) / std::max (1.0, std::abs (a)));
    }
    EXPECT_LT (worst, 1e-12);

    sliding.process (std::nan (""));
    for (std::size_t n = 0; n < 2 * kLevelWindowTaps; ++n)
        sliding.process (1.0);
    EXPECT_NEAR (sliding.process (1.0), 1.0, 1e-12);
}

TEST (MovingMaximum, HoldsThePeakForThirtyTwoStepsIncludingTheCurrent)
{
    MovingMaximum<32> m;
    m.clear();
    EXPECT_DOUBLE_EQ (m.process (5.0), 5.0);
    EXPECT_TRUE (m.holdsCurrent());
    for (int n = 1; n < 32; ++n)
    {
        EXPECT_DOUBLE_EQ (m.process (1.0), 5.0) << n;
        EXPECT_FALSE (m.holdsCurrent());
    }
    EXPECT_DOUBLE_EQ (m.process (1.0), 1.0);   // the peak has left the store
    EXPECT_TRUE (m.holdsCurrent());
    EXPECT_DOUBLE_EQ (m.process (std::nan ("")), 1.0);   // NaN passed over
}

TEST (MovingMaximum, AgreesWithAScanOfTheLastThirtyTwoValues)
{
    MovingMaximum<32> m;
    std::vector<double> x (32, 0.0);   // the cleared store
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> u (0.0, 1.0);
    for (int n = 0; n < 5000; ++n)
    {
        // Runs of falling, rising and repeated values exercise the candidate queue.
        const double v = n % 97 < 40 ? u (rng) : (n % 97 < 70 ? 1.0 - (n % 97) * 0.01 : 0.5);
        x.push_back (v);
        const double expected = *std::max_element (x.end() - 32, x.end());
        ASSERT_DOUBLE_EQ (m.process (v), expected) << n;
        ASSERT_EQ (m.holdsCurrent(), ! (expected > v)) << n;
    }
}
