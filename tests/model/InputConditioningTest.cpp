/*
 * Measures InputConditioning as a black box, feeding it fixed target and ceiling gains, and checks
 * its tone response, DC removal, startup ramps and dither. Gains are read from the left output,
 * and each measurement builds and initialises a fresh stage.
 */
#include "model/dsp/NoiseGenerator.h"
#include "model/stages/InputConditioning.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace tavrin;

namespace
{
constexpr double kTargetGain = 0.316228;
constexpr double kCeilingGain = 0.891251;

// Gain of the settled stage at frequencyHz (no dither), left channel.
double stageGainDb (double frequencyHz)
{
    InputConditioning stage;
    stage.initialize();
    auto step = [&] (double x) {
        // The fourth and fifth arguments are 0; the fifth is the dither value, added alike to both
        // channels.
        stage.process ({ x, x }, kTargetGain, kCeilingGain, 0.0, 0.0);
        return stage.conditioned[0];
    };
    return test::measureToneGainDb (step, frequencyHz, 48000, 1.0);
}
} // namespace

TEST (InputConditioning, HighPassAndLowPassResponses)
{
    // The elliptic low-pass sits at its -0.15 dB ripple floor in the low range; the high-pass
    // figures are relative to 1 kHz.
    const double reference = stageGainDb (1000.0);
    EXPECT_NEAR (reference, -0.15, 0.02);

    struct Point
    {
        double frequencyHz, expectedDb, toleranceDb;
    };
    // Expected gains are relative to the 1 kHz reference, so the low-pass ripple cancels out; e.g.
    // 25 Hz must sit 3 dB below it.
    const Point highPass[] = { { 25.0, -3.0, 0.05 }, { 20.0, -8.4, 0.05 }, { 10.0, -31.8, 0.1 }, { 100.0, 0.0, 0.01 } };
    for (const auto& p : highPass)
        EXPECT_NEAR (stageGainDb (p.frequencyHz) - reference, p.expectedDb, p.toleranceDb) << p.frequencyHz;

    // 19 kHz lies in the low-pass transition band near -48 dB; from 19.5 kHz up the stop band must
    // hold below -79 dB.
    EXPECT_NEAR (stageGainDb (19000.0), -48.0, 1.0);
    for (double f : { 19500.0, 20000.0, 22000.0, 23900.0 })
        EXPECT_LT (stageGainDb (f), -79.0) << f;
    for (double f : { 5000.0, 12000.0, 18000.0 })
    {
        EXPECT_LE (stageGainDb (f), 0.001) << f;
        EXPECT_GE (stageGainDb (f), -0.16) << f;
    }
}

TEST (InputConditioning, RemovesDc)
{
    InputConditioning stage;
    stage.initialize();
    // Opposite constants on the two channels must both decay below 1e-6 within 96000 steps.
    for (int n = 0; n < 96000; ++n)
        stage.process ({ 0.5, -0.5 }, kTargetGain, kCeilingGain, 0.0, 0.0);
    EXPECT_LT (std::fabs (stage.conditioned[0]), 1e-6);
    EXPECT_LT (std::fabs (stage.conditioned[1]), 1e-6);
}

TEST (InputConditioning, StartUpRampAndRatioRiseOnceAndSurviveReinitialisation)
{
    InputConditioning stage;
    stage.initialize();
    stage.process ({ 0.0, 0.0 }, kTargetGain, kCeilingGain, 0.0, 0.0);
    // After one step with the fourth argument 0, the detail-weighted ramp is 0.2 times the startup
    // ramp.
    EXPECT_EQ (stage.startupRamp, 0.000316228);
    EXPECT_EQ (stage.detailWeightedRamp, 0.000316228 * 0.2);

    int n = 1;
    auto runUntil = [&] (double seconds) {
        // n carries over between calls, so the checks are at cumulative times: runUntil (0.26)
        // runs up to step 12480.
        for (; n < static_cast<int> (seconds * 48000.0); ++n)
            stage.process ({ 0.0, 0.0 }, kTargetGain, kCeilingGain, 0.7, 0.0);
    };
    runUntil (0.26);
    EXPECT_NEAR (stage.startupRamp, 0.8, 0.02);
    EXPECT_EQ (stage.detailWeightedRamp, stage.startupRamp * 0.5); // detail above 0.5
    runUntil (0.73);
    EXPECT_NEAR (stage.startupRamp, 0.99, 0.003);
    runUntil (5.0);
    EXPECT_NEAR (stage.targetRatio, kTargetGain / kCeilingGain, 1e-6);

    const double settled = stage.startupRamp;
    stage.initialize();
    stage.process ({ 0.0, 0.0 }, kTargetGain, kCeilingGain, 0.0, 0.0);
    // initialize does not restart the ramp: one step later it is still at or above its settled
    // value, and targetRatio keeps its value.
    EXPECT_GE (stage.startupRamp, settled);
    EXPECT_NEAR (stage.targetRatio, kTargetGain / kCeilingGain, 1e-6);
}

TEST (InputConditioning, DitherIsTheSameOnBothChannelsAndAboutOneMicroPeak)
{
    InputConditioning stage;
    stage.initialize();
    UniformNoise dither;
    dither.seed (0.0);
    double peak = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        stage.process ({ 0.0, 0.0 }, kTargetGain, kCeilingGain, 0.0, dither.value());
        // Dither advances once per sample, and the same value reaches both channels.
        dither.advance();
        ASSERT_EQ (stage.conditioned[0], stage.conditioned[1]);
        ASSERT_NE (stage.conditioned[0], 0.0);
        peak = std::max (peak, std::fabs (stage.conditioned[0]));
    }
    EXPECT_GT (peak, 3e-7);
    EXPECT_LT (peak, 3e-6); // 1e-6 dither, with the filters' overshoot

    // A constant dither value is DC and is removed.
    for (int n = 0; n < 96000; ++n)
        stage.process ({ 0.0, 0.0 }, kTargetGain, kCeilingGain, 0.0, 0.3);
    EXPECT_LT (std::fabs (stage.conditioned[0]), 1e-10);
}
