#include "model/dsp/LaneMath.h"
#include "model/dsp/LanesLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace tavrin;

namespace
{
// Distance in units in the last place of the reference.
double ulps (double value, double reference)
{
    if (value == reference)
        return 0.0;
    return std::fabs (value - reference) / std::fabs (std::nextafter (reference, 2.0 * reference) - reference);
}

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }
} // namespace

TEST (LaneLog, WithinOneUlpOfTheMathsLibraryAndTheSameForBothLanesOfAPair)
{
    uint64_t s = 12345u;
    double worst = 0.0;
    for (int i = 0; i < 400000; ++i)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // Every exponent of the normal range, and a dense sweep around 1 where the result is small.
        uint64_t bits = (s >> 1) % (0x7fe0000000000000ull - 0x0010000000000000ull) + 0x0010000000000000ull;
        double x;
        std::memcpy (&x, &bits, sizeof x);
        if (i % 2 == 1)
            x = 0.7 + 0.7 * (double) (s >> 11) * 0x1p-53;
        const double y = laneLog (x);
        worst = std::max (worst, ulps (y, std::log (x)));
        const LanePair pair = laneLog (LanePair::load (Stereo { x, 2.0 * x }.data()));
        ASSERT_TRUE (sameBits (pair.first(), y) && sameBits (pair.second(), laneLog (2.0 * x))) << x;
    }
    EXPECT_LE (worst, 1.0);
}

TEST (LaneLog, EdgesOfTheDomain)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double smallest = std::numeric_limits<double>::denorm_min();
    struct Case { double x, expected; };
    const Case cases[] = {
        { 1.0, 0.0 }, { 0.0, -inf }, { -0.0, -inf }, { inf, inf }, { 2.0, std::log (2.0) },
        { smallest, std::log (smallest) }, { 1e-310, std::log (1e-310) },
        { std::numeric_limits<double>::min(), std::log (std::numeric_limits<double>::min()) },
        { std::numeric_limits<double>::max(), std::log (std::numeric_limits<double>::max()) },
    };
    for (const Case& c : cases)
    {
        EXPECT_LE (ulps (laneLog (c.x), c.expected), 1.0) << c.x;
        // One unusual lane takes the per-lane path without changing its neighbour.
        const LanePair pair = laneLog (LanePair::load (Stereo { c.x, 0.5 }.data()));
        EXPECT_TRUE (sameBits (pair.first(), laneLog (c.x)) && sameBits (pair.second(), laneLog (0.5))) << c.x;
    }
    EXPECT_TRUE (sameBits (laneLog (1.0), 0.0));   // +0, so 20 log10(1) is exactly 0 dB
    for (double x : { -1.0, -inf, nan })
        EXPECT_TRUE (std::isnan (laneLog (x))) << x;
}

TEST (LaneLog, SixLanesGiveTheSameBitsAsOneLaneAtATime)
{
    const double unusual[] = { 1.0, 0.0, -0.0001, 1e-310, std::numeric_limits<double>::infinity(), 0.37 };
    uint64_t s = 777u;
    for (int i = 0; i < 2000; ++i)
    {
        Lanes<6> x;
        for (std::size_t j = 0; j < 6; ++j)
        {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            x[j] = 1e-6 + (double) (s >> 11) * 0x1p-53;
        }
        // Every other round one lane takes an unusual value (the per-pair path).
        if (i % 2 == 1)
            x[(std::size_t) i % 6] = unusual[(std::size_t) (i / 2) % 6];
        const Lanes<6> y = laneLog (x);
        for (std::size_t j = 0; j < 6; ++j)
            ASSERT_TRUE (sameBits (y[j], laneLog (x[j]))) << x[j] << " lane " << j;
    }
}

TEST (LaneExp, WithinOneUlpOfTheMathsLibraryOverItsWholeRange)
{
    uint64_t s = 777u;
    double worst = 0.0;
    for (int i = 0; i < 400000; ++i)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = (double) (s >> 11) * 0x1p-53;
        // The whole finite range (subnormal results included), and the limiter's small exponents.
        const double x = i % 2 == 0 ? -745.0 + 1455.0 * unit : -1.0 + 12.0 * unit;
        worst = std::max (worst, ulps (laneExp (x), std::exp (x)));
    }
    EXPECT_LE (worst, 1.0);

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE (sameBits (laneExp (0.0), 1.0));   // 10^0 is exactly 1
    EXPECT_EQ (laneExp (710.0), inf);
    EXPECT_EQ (laneExp (inf), inf);
    EXPECT_EQ (laneExp (-746.0), 0.0);
    EXPECT_EQ (laneExp (-inf), 0.0);
    EXPECT_TRUE (std::isnan (laneExp (std::nan (""))));
}

TEST (LaneExp, PairGivesTheSameBitsAsOneLaneAtATime)
{
    const double inf = std::numeric_limits<double>::infinity();
    const auto check = [] (double a, double b) {
        const LanePair pair = laneExp (LanePair::load (Stereo { a, b }.data()));
        return sameBits (pair.first(), laneExp (a)) && sameBits (pair.second(), laneExp (b));
    };
    uint64_t s = 4242u;
    for (int i = 0; i < 200000; ++i)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = (double) (s >> 11) * 0x1p-53;
        // The whole finite range (one lane beyond the packed range now and then), and small exponents.
        const double x = i % 2 == 0 ? -745.0 + 1455.0 * unit : -1.0 + 12.0 * unit;
        ASSERT_TRUE (check (x, -0.5 * x) && check (0.25 * x, x)) << x;
    }
    // Around the limits of the packed form, zeros, and the edges of the domain beside a plain lane.
    for (double x : { 700.0, -700.0, std::nextafter (700.0, inf), std::nextafter (-700.0, -inf), 0.0, -0.0, 1.0,
                      -708.5, -745.0, 709.7, 710.0, -746.0, inf, -inf, std::nan ("") })
        EXPECT_TRUE (check (x, 0.5) && check (0.5, x) && check (x, x)) << x;
}
