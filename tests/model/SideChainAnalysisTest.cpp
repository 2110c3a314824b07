/*
 * Tests the parts of the side-chain analysis: the stereo difference measure on mono and wide
 * noise, the stage's meters and flags, the band adaptation rule's rise, decay and hold, and the
 * bounds of the drive feedback. The stage fixture calls process() and then endOfStep() once per
 * sample, with unity band gains, the quiet limiter divisor and a full start-up ramp.
 */
#include "model/stages/SideChainAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace tavrin;

TEST (StereoDifferenceMeasure, MonoSitsAtTheFloorAndWideStereoAtUnity)
{
    // A fixed seed keeps the noise, and so the measured ratio and factor, repeatable.
    std::mt19937 rng (5);
    std::normal_distribution<double> noise (0.0, 0.3);
    StereoDifferenceMeasure mono, wide;
    for (int n = 0; n < 10 * 48000; ++n)
    {
        const double a = noise (rng), b = noise (rng);
        mono.process ({ a, a });
        wide.process ({ a, b });
    }
    // Mono input pins the ratio at its 0.707 floor, while independent channels of equal level
    // bring the factor to 1.
    EXPECT_DOUBLE_EQ (mono.ratio, 0.707);
    EXPECT_NEAR (mono.factor, 0.794328, 1e-9);
    EXPECT_NEAR (1.0 / mono.factor, 1.2589, 1e-4);   // -2 dB more from the slow gain element
    EXPECT_DOUBLE_EQ (wide.factor, 1.0);
}

class SideChainStage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stage = std::make_unique<SideChainAnalysis>();
        stage->initialize();
        in.limiterDivisors = { 0.518 + 0.4825, 0.518 + 0.4825 };
        in.bandGains = { Stereo { 1.0, 1.0 }, Stereo { 1.0, 1.0 }, Stereo { 1.0, 1.0 }, Stereo { 1.0, 1.0 } };
        in.startupRamp = 1.0;
        in.detailWeightedRamp = 0.5;
    }

    void step()
    {
        stage->process (in, feedback, out);
        stage->endOfStep (in);
    }

    std::unique_ptr<SideChainAnalysis> stage;
    SideChainAnalysis::Inputs in;
    FeedbackValues feedback;
    ModelOutputs out;
};

TEST_F (SideChainStage, MetersReadZeroWithoutGainReductionAndTheLimiterDivisorInDb)
{
    for (int n = 0; n < 1000; ++n)
        step();
    for (int k : { 0, 1, 2, 3, 5 })
        EXPECT_EQ (out.meterDb[static_cast<std::size_t> (k)], 0.0) << k;
    // meterDb[4] shows the limiter divisor: 1.0005 gives 20 * log10(1 / 1.0005), about -0.0043 dB,
    // just under 0.
    EXPECT_LT (out.meterDb[4], 0.0);
    EXPECT_GT (out.meterDb[4], -0.005);

    // The NaN in the right channel is passed over: a divisor of 2 gives 20 * log10(1 / 2) =
    // -6.0206 dB, and a band gain of 0.5 gives the same.
    in.limiterDivisors = { 2.0, std::nan ("") };
    in.bandGains[2] = { 0.5, std::nan ("") };
    step();
    EXPECT_NEAR (out.meterDb[4], -6.0206, 1e-4);
    EXPECT_NEAR (out.meterDb[2], -6.0206, 1e-4);
    // Band index 1 keeps unity gain, so its meter stays at 0.
    EXPECT_EQ (out.meterDb[1], 0.0);
}

TEST_F (SideChainStage, FlagsFollowTheSignalPresentFlagAndTheHeldLimiterPeak)
{
    struct Case
    {
        double signalPresent;
        bool holdingPeak;
        int freeze, pause;
    };
    // The freeze flag is set whenever the signal-present flag is 0; the second flag is set only
    // when signal is present and the limiter holds a peak.
    for (const Case c : { Case { 0.0, false, 1, 0 }, Case { 0.0, true, 1, 0 }, Case { 1.0, false, 0, 0 }, Case { 1.0, true, 0, 1 } })
    {
        in.signalPresent = c.signalPresent;
        in.limiterHoldingPeak = c.holdingPeak;
        step();
        EXPECT_EQ (out.freezeGate, c.freeze);
        EXPECT_EQ (out.secondFlag, c.pause);
    }
}

TEST (BandAdaptation, RisesOnOvershootAndDecaysToZeroWithoutOvershooting)
{
    BandAdaptation rule;
    BandAdaptation::Inputs in;
    in.occupancy = 1.0;
    in.gateFlag = 1.0;
    in.slowValue = { 10.0, 10.0, 10.0, 10.0 };
    in.flagValue = { 1.0, 1.0, 1.0, 1.0 };
    // Only index 0 overshoots, by 2 dB in the left channel; index 1 has no overshoot and stays at
    // 0.
    in.overshootDb[0] = { 2.0, 0.0 };   // band 1 overshoots in one channel
    std::array<double, kBands> adaptation {}, companion {};

    for (int n = 0; n < 48000; ++n)
    {
        rule.update (in, adaptation, companion);
        // formHold is called after every update, here with zero and unity arguments.
        rule.formHold (0.0, { 1.0, 1.0, 1.0, 1.0 });
    }
    EXPECT_GT (adaptation[0], 1.0);
    EXPECT_LT (adaptation[0], 10.0);
    EXPECT_NEAR (adaptation[1], 0.0, 1e-9);
    EXPECT_GT (companion[0], 0.0);

    // The target falls to 1e-9: the value decays towards 0, never below it.
    in.overshootDb[0] = {};
    // previous holds the last value so the loop can check the fall is monotone.
    double previous = adaptation[0];
    for (int n = 0; n < 20 * 48000; ++n)
    {
        rule.update (in, adaptation, companion);
        rule.formHold (0.0, { 1.0, 1.0, 1.0, 1.0 });
        ASSERT_LE (adaptation[0], previous);
        ASSERT_GE (adaptation[0], 0.0);
        previous = adaptation[0];
    }
    EXPECT_LT (adaptation[0], 0.5);

    // Closed freeze gate: the value holds.
    in.gateFlag = 0.0;
    rule.update (in, adaptation, companion);
    // With the gate at 0 the update leaves the value exactly where it was.
    EXPECT_DOUBLE_EQ (adaptation[0], previous);
}

TEST (DriveFeedback, StaysBetweenZeroAndFiveTimesTheDetailRamp)
{
    struct Case
    {
        double detailRamp;
        double ownLevel;
    };
    for (const Case c : { Case { 0.1, 1.0 }, Case { 0.5, 1.0 }, Case { 0.5, 20.0 }, Case { 0.0, 5.0 } })
    {
        DriveFeedback rule;
        std::array<double, kBands> drive {};
        // The bound is 5 times the detail ramp, with the ramp floored at 0.001, so a zero ramp
        // still allows up to 0.005.
        const double upper = 5.0 * std::max (0.001, c.detailRamp);
        double highest = 0.0;
        for (int n = 0; n < 5 * 48000; ++n)
        {
            // The own level swings 50% above and below the case value.
            const double own = c.ownLevel * (1.0 + 0.5 * std::sin (n * 0.01));
            rule.update ({ own, 1.0, own, 1.0, own, 1.0, 1.0, own }, c.detailRamp, drive);
            for (double d : drive)
            {
                ASSERT_GE (d, 0.0);
                highest = std::max (highest, d);
            }
        }
        EXPECT_LE (highest, upper) << c.detailRamp << " " << c.ownLevel;
    }
}
