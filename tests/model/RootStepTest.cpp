/*
 * Tests rootStep on the exact model. The first step advances every rate counter once and sets the
 * meter readouts to their start values. The output meter tracks a reference meter fed the same
 * ramped output. initialize() restarts the measurement but leaves the counters and filter memories
 * as they were.
 */
#include "model/Tavrin7_TV6f.h"
#include "model/RootStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tavrin;

namespace
{
// Returns a model that has already been initialized, so it is ready for rootStep.
std::unique_ptr<Tavrin7_TV6f> freshModel()
{
    auto m = std::make_unique<Tavrin7_TV6f>();
    m->initialize();
    return m;
}

// This is a 0.3-amplitude 440 Hz tone at 48 kHz; passing n + 7 gives the other channel a phase
// offset.
double tone (long n) { return 0.3 * std::sin (2.0 * 3.14159265358979323846 * 440.0 * static_cast<double> (n) / 48000.0); }
} // namespace

TEST (RootStep, FirstStepRunsEveryRateOnceAndAdvancesTheCounters)
{
    auto m = freshModel();
    rootStep (*m, 0.1, -0.1);

    // After one step every counter reads 1; tick2 wraps back to 0 on the next step.
    EXPECT_EQ (m->counters.sampleCounter, 1);
    EXPECT_EQ (m->counters.tick2, 1);
    EXPECT_EQ (m->counters.tick1024, 1);
    EXPECT_EQ (m->counters.tick102400, 1);
    EXPECT_EQ (m->outputMeter.readouts.momentaryFrame[0], 0.0);
    EXPECT_EQ (m->outputMeter.readouts.shortTermFrame[1], 0.0);
    // The long-term readout starts at -80, while the frames read 0.
    EXPECT_DOUBLE_EQ (m->outputMeter.readouts.longTermReadout, -80.0);
    // The meter's ramp after one step is 0 + 0.01 * (1 - 0) = 0.01.
    EXPECT_DOUBLE_EQ (m->outputMeter.startupRamp, 0.01);
    EXPECT_DOUBLE_EQ (m->in.controls.targetGain, 0.00013088256215979698 * 0.316228);
}

// The meter measures the core step's output pair, faded in by the meter's own start-up ramp.
TEST (RootStep, MeterMeasuresTheRampedOutputOfEachStep)
{
    auto m = freshModel();
    // This independent meter state gets the same ramped pair, so any divergence shows up as a
    // different momentary loudness.
    auto reference = std::make_unique<LoudnessMeterState>();
    reference->initialize ({ 1.0, 1.0 });

    double ramp = 0.0;
    double momentary = 0.0, shortTerm = 0.0;
    // The run spans two 19200-sample lengths plus 10 steps.
    for (long n = 0; n < 2 * 19200 + 10; ++n)
    {
        rootStep (*m, tone (n), tone (n + 7));
        // This reproduces the meter's start-up ramp: each step closes 1% of the remaining gap to
        // 1.
        ramp += 0.01 * (1.0 - ramp);
        const Stereo measured { m->out.output[0] * ramp, m->out.output[1] * ramp };
        Q7s_DSP_SystemCore_step (*reference, measured, momentary, shortTerm);
    }
    EXPECT_TRUE (std::isfinite (momentary));
    EXPECT_EQ (m->outputMeter.meter.momentaryWindow.lastLoudness, momentary);
    // The published pair is the rounded momentary loudness of two and three steps ago (held since
    // the last 100 ms boundary).
    EXPECT_NEAR (m->outputMeter.readouts.momentaryFrame[0], momentary, 0.05 + 1e-9);
}

TEST (RootStep, ReinitialisationRestartsTheMeasurementButNotTheCountersOrFilterMemories)
{
    auto m = freshModel();
    for (long n = 0; n < 30000; ++n)
        rootStep (*m, tone (n), tone (n));
    ASSERT_TRUE (std::isfinite (m->outputMeter.readouts.momentaryFrame[0]));

    // These values are taken before re-initialisation so the test can show they come through
    // initialize() unchanged.
    const RateCounters counters = m->counters;
    const double targetMemory = m->targetSmoother.w1;
    const double slowRampMemory = m->outputMeter.readouts.display.slowRamp.w1;
    m->initialize();

    EXPECT_EQ (m->counters.sampleCounter, counters.sampleCounter);
    EXPECT_EQ (m->counters.tick102400, counters.tick102400);
    EXPECT_EQ (m->targetSmoother.w1, targetMemory);
    EXPECT_EQ (m->outputMeter.readouts.display.slowRamp.w1, slowRampMemory);
    EXPECT_EQ (m->outputMeter.startupRamp, 0.0);
    EXPECT_EQ (m->outputMeter.readouts.momentaryFrame[0], 0.0);
    EXPECT_EQ (m->outputMeter.readouts.longTermReadout, 0.0);

    // After 19199 steps, one short of 19200, the momentary loudness is still -inf.
    for (long n = 0; n < 19199; ++n)
        rootStep (*m, tone (n), tone (n));
    EXPECT_EQ (m->outputMeter.meter.momentaryWindow.lastLoudness, -INFINITY);
    EXPECT_EQ (m->outputMeter.readouts.momentaryFrame[1], -INFINITY);
}
