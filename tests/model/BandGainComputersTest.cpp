#include "model/stages/BandGainComputers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace tavrin;

namespace
{
BandGainInputs tones (int n, double occupancy = 1.0, double boost = 1.0)
{
    BandGainInputs in;
    for (std::size_t k = 0; k < kBands; ++k)
    {
        const double x = 0.3 * std::sin (0.01 * (k + 1) * n);
        in.bands[k] = { x, -x };
    }
    in.occupancy = occupancy;
    in.densityBoost = boost;
    in.densityFraction = 0.45;
    in.drive = 10.0;
    return in;
}
} // namespace

TEST (BandGainComputers, WithoutFeedbackEveryGainSettlesAtOneAndBandsPassWithTheirDrive)
{
    const double boost = 1.0592 * 1.0592 * 1.1885;   // full density
    BandGainComputers stage;
    FeedbackValues feedback;
    for (int n = 0; n < 20000; ++n)
        stage.process (tones (n, 1.0, boost), feedback);

    const double expectedDrive[kBands] = { boost * 10.0, 0.84 * boost * 10.0, 10.0, 10.0 };
    const BandGainInputs last = tones (19999, 1.0, boost);
    for (std::size_t k = 0; k < kBands; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_DOUBLE_EQ (stage.band (k).levelTerm, 0.00000316);
        EXPECT_DOUBLE_EQ (stage.band (k).driveFactor, expectedDrive[k]);
        for (std::size_t c = 0; c < kChannels; ++c)
        {
            EXPECT_NEAR (stage.gain (k)[c], 1.0, 0.000002);
            EXPECT_LE (stage.gain (k)[c], 1.0);
            EXPECT_DOUBLE_EQ (stage.processed (k)[c], last.bands[k][c] * stage.gain (k)[c] * expectedDrive[k]);
        }
    }
}

TEST (BandGainComputers, ExcessStepActsThroughTAtOnceAndThroughF1Slowly)
{
    BandGainComputers stage;
    FeedbackValues feedback;
    for (int n = 0; n < 1000; ++n)
        stage.process (tones (n), feedback);

    feedback.bandExcess[2] = 0.5;   // band 3 only
    const double f1Before = stage.firstFollower (2)[0];
    stage.process (tones (1000), feedback);

    // F1 moves by 0.000015 of the remaining distance (the excess exceeds it by more than 0.101).
    const double q = 0.5 + 0.5 * 0.00000316;
    EXPECT_NEAR (stage.firstFollower (2)[0] - f1Before, 0.000015 * (q - f1Before), 1e-12);

    // The gain follows T through the 250 Hz smoother within a few milliseconds ...
    for (int n = 1001; n < 1800; ++n)
        stage.process (tones (n), feedback);
    EXPECT_NEAR (stage.gain (2)[0], 1.0 - q, 1e-6);
    EXPECT_NEAR (stage.gain (2)[1], 1.0 - q, 1e-6);
    // ... while F1 has covered only 1 - exp(-0.000015 * 800) of the distance.
    EXPECT_NEAR (stage.firstFollower (2)[0], q * (1.0 - std::pow (1.0 - 0.000015, 800)), 1e-6);

    // The other bands are untouched.
    EXPECT_NEAR (stage.gain (1)[0], 1.0, 0.000002);
}

TEST (BandGainComputers, ChannelExcessActsOnItsOwnChannel)
{
    BandGainComputers stage;
    FeedbackValues feedback;
    feedback.channelExcess[3] = { 0.0, 0.3 };
    for (int n = 0; n < 1000; ++n)
        stage.process (tones (n), feedback);
    EXPECT_NEAR (stage.gain (3)[0], 1.0, 0.000002);
    EXPECT_NEAR (stage.gain (3)[1], 0.7, 0.00001);
}

TEST (BandGainComputers, GainNeverNegativeAndExactlyZeroAtLevelOneOrMore)
{
    struct Case
    {
        double level, gain;
    };
    for (const Case c : { Case { 0.0, 1.0 }, { 0.25, 0.75 }, { 1.0, 0.0 }, { 1.0 + 1e-15, 0.0 }, { 7.0, 0.0 }, { INFINITY, 0.0 } })
        EXPECT_EQ (gainFromLevel (c.level), c.gain) << c.level;

    BandGainComputers stage;
    FeedbackValues feedback;
    feedback.bandExcess.fill (1.5);
    for (int n = 0; n < 2000; ++n)
    {
        stage.process (tones (n), feedback);
        for (std::size_t k = 0; k < kBands; ++k)
            for (std::size_t c = 0; c < kChannels; ++c)
                ASSERT_GE (stage.gain (k)[c], 0.0);
    }
    for (std::size_t k = 0; k < kBands; ++k)
    {
        EXPECT_EQ (stage.gain (k)[0], 0.0);
        EXPECT_EQ (stage.processed (k)[1], 0.0);
    }
}

TEST (BandGainComputers, SecondFollowerHoldsWhileLevelStaysInsideItsWindow)
{
    // Band 3 on silence: F1 does not fall (no occupancy), hold window 0.5.
    BandGainComputers stage;
    BandGainInputs in;
    in.densityFraction = 0.5;
    in.drive = 10.0;
    in.densityBoost = 1.0;
    FeedbackValues feedback;
    feedback.bandExcess[2] = 0.6;
    for (int n = 0; n < 24000; ++n)   // one time constant of F2
        stage.process (in, feedback);
    const double charged = stage.secondFollower (2)[0];
    ASSERT_NEAR (charged, 0.6 * (1.0 - std::exp (-1.0)), 0.001);

    // A level just above 0.5 * F2 (F1 stays below it) keeps F2 exactly where it is.
    feedback.bandExcess[2] = 0.5 * charged + 0.001;
    ASSERT_LT (0.891251 * stage.firstFollower (2)[0], feedback.bandExcess[2]);
    for (int n = 0; n < 48000; ++n)
        stage.process (in, feedback);
    EXPECT_EQ (stage.secondFollower (2)[0], charged);
    EXPECT_EQ (stage.secondFollower (2)[1], charged);

    // Once the level drops out of the window, F2 decays towards 0 with its 24000-sample constant.
    feedback.bandExcess[2] = 0.0;
    in.occupancy = 1e6;   // the fall rate at its limit: F1 drops out of T at once
    for (int n = 0; n < 24000; ++n)
        stage.process (in, feedback);
    EXPECT_NEAR (stage.secondFollower (2)[0], charged * std::exp (-1.0), 0.002);
}

TEST (BandGainComputers, InitializeResetsTheFollowersButTheGainReturnsThroughTheSmoother)
{
    BandGainComputers stage;
    FeedbackValues feedback;
    feedback.bandExcess.fill (0.6);
    for (int n = 0; n < 48000; ++n)
        stage.process (tones (n), feedback);
    ASSERT_GT (stage.firstFollower (0)[0], 0.1);
    ASSERT_GT (stage.secondFollower (0)[0], 0.1);
    const double reduced = stage.gain (0)[0];

    stage.initialize();
    feedback = {};
    EXPECT_EQ (stage.firstFollower (0)[0], 0.0);
    EXPECT_EQ (stage.secondFollower (0)[1], 0.0);
    stage.process (tones (0), feedback);
    EXPECT_LT (stage.gain (0)[0], 1.0 - 0.9 * (1.0 - reduced));   // one step of the 250 Hz smoother
    for (int n = 1; n < 1000; ++n)
        stage.process (tones (n), feedback);
    EXPECT_NEAR (stage.gain (0)[0], 1.0, 0.000002);
}
