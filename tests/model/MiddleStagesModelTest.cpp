/*
 * Drives the exact model for five seconds with a two-tone signal and checks that the published
 * feedback values mirror the band compensators' and bass clipper's own state. It then checks that
 * initialize() zeroes them and that one more second of processing stays finite.
 */
#include "model/Tavrin7_TV6f.h"
#include "model/RootStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>

using namespace tavrin;

TEST (Model, InitializeClearsTheMiddleStagesFeedbackAndTheChainKeepsRunning)
{
    auto model = std::make_unique<Tavrin7_TV6f>();
    model->initialize();
    // The lambda stops at the first non-finite output and streams the step index n, so the failing
    // sample is reported.
    auto run = [&] (int steps) {
        for (int n = 0; n < steps; ++n)
        {
            // A 100 Hz component at 0.5 plus a 3 kHz component at 0.3 gives a peak near 0.8; the
            // right channel gets 0.8 times the left.
            const double x = 0.5 * std::sin (2.0 * M_PI * 100.0 / 48000.0 * n) + 0.3 * std::sin (2.0 * M_PI * 3000.0 / 48000.0 * n);
            rootStep (*model, x, 0.8 * x);
            ASSERT_TRUE (std::isfinite (model->out.output[0]) && std::isfinite (model->out.output[1])) << n;
        }
    };
    run (5 * 48000);

    // Loud, driven programme: the compensators report excess and the gains come down.
    const FeedbackValues& f = model->feedback;
    EXPECT_GT (f.bandExcess[2], 0.01);
    EXPECT_EQ (f.bandExcess[2], model->bandCompensators.band (2).excess);
    EXPECT_LT (model->bandGainComputers.gain (2)[0], 0.99);
    EXPECT_EQ (f.channelExcess[2], model->bandCompensators.followers (2).nextExcess);
    EXPECT_EQ (f.overshootDivisor, model->bassClipper.nextOvershootDivisor);

    // f is a reference into model->feedback, so after re-initialisation it reads the cleared
    // values without being rebound.
    model->initialize();
    for (std::size_t k = 0; k < kBands; ++k)
    {
        EXPECT_EQ (f.bandExcess[k], 0.0);
        EXPECT_EQ (f.channelExcess[k], (Stereo { 0.0, 0.0 }));
        EXPECT_EQ (model->bandCompensators.followers (k).peak[0].y, 0.0);
    }
    EXPECT_EQ (f.sideBranchInput, (Stereo { 0.0, 0.0 }));
    EXPECT_EQ (f.overshootDivisor, (Stereo { 0.0, 0.0 }));

    // This second run shows the chain keeps producing finite output from the cleared state.
    run (48000);
}
