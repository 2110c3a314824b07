/*
 * Checks that the stereo helpers act alike on both channels and that largerMagnitude passes over a
 * NaN in either one.
 */
#include "model/dsp/StereoMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrin;

TEST (StereoMath, ActsOnBothChannelsAlike)
{
    EXPECT_EQ (scaled ({ 1.0, -2.0 }, 0.5), (Stereo { 0.5, -1.0 }));
    EXPECT_EQ (added ({ 1.0, -2.0 }, { 0.25, 3.0 }), (Stereo { 1.25, 1.0 }));
    EXPECT_EQ (largerMagnitude ({ 0.5, -2.0 }), 2.0);
    EXPECT_EQ (largerMagnitude ({ std::nan (""), -2.0 }), 2.0);
    EXPECT_EQ (largerMagnitude ({ 3.0, std::nan ("") }), 3.0);
}
