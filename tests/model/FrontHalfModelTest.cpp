/*
 * Runs the whole model one stereo sample per rootStep call and inspects results and fields of
 * stages inside it, comparing runs bit for bit. Each check uses models that went through
 * initialize before their first step.
 */
#include "model/Tavrin7_TV6f.h"
#include "model/RootStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace tavrin;

namespace
{
std::unique_ptr<Tavrin7_TV6f> freshModel()
{
    auto m = std::make_unique<Tavrin7_TV6f>(); // value-initialised: all zeros
    m->initialize();
    return m;
}

// Left frame-stage output for an input that is silent except for `impulse` at step `at`.
std::vector<double> frameOutput (long length, long at, double impulse)
{
    auto m = freshModel();
    std::vector<double> y;
    for (long n = 0; n < length; ++n)
    {
        const double x = n == at ? impulse : 0.0;
        rootStep (*m, x, x);
        y.push_back (m->frameStage.output[0]);
    }
    return y;
}
} // namespace

TEST (FrontHalf, ImpulseReachesTheFrameStageOutputExactlyOneFrameLater)
{
    const long length = 6000;
    // An impulse position of -1 never matches a step, so this run is the silent baseline, which
    // still carries dither.
    const auto silent = frameOutput (length, -1, 0.0);
    for (long at : { 0L, 700L, 3000L })
    {
        const auto y = frameOutput (length, at, 0.5);
        // Every step before the frame delay must equal the baseline exactly, so nothing of the
        // impulse reaches the frame-stage output early.
        for (long n = 0; n < at + 1024; ++n)
            ASSERT_EQ (y[static_cast<std::size_t> (n)], silent[static_cast<std::size_t> (n)]) << at << " at " << n;
        EXPECT_GT (std::fabs (y[static_cast<std::size_t> (at + 1024)] - silent[static_cast<std::size_t> (at + 1024)]), 1e-3) << at;
    }
}

TEST (FrontHalf, SilenceGivesDitherLevelOutputNeverExactZeros)
{
    auto m = freshModel();
    double peak = 0.0;
    for (long n = 0; n < 4 * 48000; ++n)
    {
        rootStep (*m, 0.0, 0.0);
        if (n < 1024)
        {
            ASSERT_EQ (m->frameStage.output[0], 0.0); // the zero-filled first frame
            continue;
        }
        // After the zero frame the output is never exactly zero on either channel, even with
        // silent input.
        ASSERT_NE (m->frameStage.output[0], 0.0) << n;
        ASSERT_NE (m->frameStage.output[1], 0.0) << n;
        peak = std::max (peak, std::fabs (m->frameStage.output[0]));
    }
    EXPECT_GT (peak, 3e-7);
    EXPECT_LT (peak, 3e-6);
}

TEST (FrontHalf, LowsAndHighsDoNotChangeTheOutput)
{
    auto plain = freshModel();
    auto moved = freshModel();
    moved->P.lowsGain.store (3.98);
    moved->P.highsGain.store (0.25);
    for (long n = 0; n < 20000; ++n)
    {
        const double x = 0.3 * std::sin (0.05 * n) + 0.1 * std::sin (0.9 * n);
        rootStep (*plain, x, -x);
        rootStep (*moved, x, -x);
        ASSERT_EQ (plain->out.output, moved->out.output) << n;
        ASSERT_EQ (plain->detectorPaths.band2Drive, moved->detectorPaths.band2Drive) << n;
    }
}

TEST (FrontHalf, ReinitialisationKeepsRampsRunningAndResetsOccupancy)
{
    auto m = freshModel();
    for (long n = 0; n < 48000; ++n)
        rootStep (*m, 0.2 * std::sin (0.03 * n), 0.2 * std::sin (0.031 * n));
    const double ramp = m->inputConditioning.startupRamp;
    const double bandRamp = m->detectorPaths.bandRamps[0];
    ASSERT_GT (m->detectorPaths.occupancy, 0.0);

    // initialize zeroes occupancy but does not restart the ramps: one step later they are no lower
    // than before it.
    m->initialize();
    EXPECT_EQ (m->detectorPaths.occupancy, 0.0);
    rootStep (*m, 0.0, 0.0);
    EXPECT_GE (m->inputConditioning.startupRamp, ramp);
    EXPECT_GE (m->detectorPaths.bandRamps[0], bandRamp);
}
