#include "model/dsp/AttackReleaseFollower.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavrin;

TEST (AttackReleaseFollower, ClosesTheGapAtTheRiseOrFallRate)
{
    constexpr AttackReleaseRates rates { 0.5, 0.01 };
    AttackReleaseFollower f;
    EXPECT_DOUBLE_EQ (f.process (rates, 1.0), 0.5);     // up: half the gap
    EXPECT_DOUBLE_EQ (f.process (rates, 1.0), 0.75);
    EXPECT_DOUBLE_EQ (f.process (rates, -0.25), 0.74);  // down: 1 % of the gap
    EXPECT_DOUBLE_EQ (f.process (rates, 0.74), 0.74);   // no gap, no move

    const double before = f.y;
    f.process (rates, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ (f.y, before);
}
