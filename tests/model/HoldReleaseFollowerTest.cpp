#include "model/dsp/HoldReleaseFollower.h"

#include <gtest/gtest.h>

using namespace tavrin;

TEST (HoldReleaseFollower, SplitThresholdsChooseRateAndTargetSeparately)
{
    const SplitHoldReleaseRule rule { 0.1, 0.101, 0.5, 0.01, 0.25 };
    struct Case
    {
        double excess, expected;
    };
    // From y = 1: an excess above both thresholds attacks towards x; between them the attack rate
    // heads for the low target; below both the release rate does.
    for (const Case c : { Case { 0.2, 1.0 + 0.5 * 0.2 }, { 0.1005, 1.0 + 0.5 * (0.01 * 1.1005 - 1.0) },
                          { 0.05, 1.0 + 0.25 * (0.01 * 1.05 - 1.0) }, { -0.5, 1.0 + 0.25 * (0.01 * 0.5 - 1.0) } })
    {
        HoldReleaseFollower f { 1.0 };
        EXPECT_DOUBLE_EQ (f.process (rule, 1.0 + c.excess), c.expected) << c.excess;
    }
}
