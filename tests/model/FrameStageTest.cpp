#include "model/stages/FrameStage.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace tavrin;

namespace
{
// Runs a freshly cleared and initialised stage over `input` (left channel, right = -left) with
// tick1024 starting at firstTick; returns the left output.
std::vector<double> run (const std::vector<double>& input, int32_t firstTick = 0)
{
    FrameStage stage;
    stage.initialize();
    std::vector<double> out;
    int32_t tick = firstTick;
    for (double x : input)
    {
        stage.process ({ x, -x }, tick);
        EXPECT_EQ (stage.output[1], -stage.output[0]);
        out.push_back (stage.output[0]);
        tick = tick == 1023 ? 0 : tick + 1;
    }
    return out;
}

std::vector<double> impulseAt (std::size_t position, std::size_t length)
{
    std::vector<double> x (length, 0.0);
    x[position] = 1.0;
    return x;
}

std::size_t firstNonZero (const std::vector<double>& y)
{
    for (std::size_t n = 0; n < y.size(); ++n)
        if (y[n] != 0.0)
            return n;
    return y.size();
}
} // namespace

TEST (FrameStage, DelaysByExactlyOneFrameAcrossFrameBoundaries)
{
    const std::size_t length = 8192;
    const auto reference = run (impulseAt (0, length));
    ASSERT_EQ (firstNonZero (reference), 1024u);

    for (std::size_t at : { std::size_t { 1 }, std::size_t { 511 }, std::size_t { 1023 }, std::size_t { 1024 },
                            std::size_t { 2900 } })
    {
        const auto y = run (impulseAt (at, length));
        ASSERT_EQ (firstNonZero (y), 1024 + at) << at;
        // Time-invariant: the frame filter's states carry over from frame to frame.
        for (std::size_t n = 1024 + at; n < length; ++n)
            ASSERT_NEAR (y[n], reference[n - at], 1e-15) << at << " at " << n;
    }
}

TEST (FrameStage, LateFirstTickAddsTheStepsThatPassedBeforeIt)
{
    // Counter at 100 on the first step: the first frame is taken 924 steps later and still holds
    // zeros, so the impulse of step 0 leaves 1024 + 924 steps after it went in.
    const auto y = run (impulseAt (0, 4096), 100);
    EXPECT_EQ (firstNonZero (y), 1024u + 924u);
}

TEST (FrameStage, PassesTwentyKilohertzAndStopsAboveIt)
{
    auto gainDb = [] (double f) {
        FrameStage stage;
        stage.initialize();
        int32_t tick = 0;
        auto step = [&] (double x) {
            stage.process ({ x, x }, tick);
            tick = tick == 1023 ? 0 : tick + 1;
            return stage.output[0];
        };
        return test::measureToneGainDb (step, f, 8192, 0.5);
    };
    for (double f : { 1000.0, 10000.0, 19000.0, 20000.0 })
    {
        EXPECT_LE (gainDb (f), 0.001) << f;
        EXPECT_GE (gainDb (f), -0.101) << f; // ripple reaches -0.1 dB at 20 kHz
    }
    for (double f : { 20700.0, 22000.0, 23900.0 })
        EXPECT_LT (gainDb (f), -79.0) << f;
}

TEST (FrameStage, ReinitialisationClearsTheBuffersButKeepsTheFilterRunning)
{
    FrameStage stage;
    stage.initialize();
    int32_t tick = 0;
    for (int n = 0; n < 3000; ++n, tick = tick == 1023 ? 0 : tick + 1)
        stage.process ({ 0.5, 0.5 }, tick);
    stage.initialize();
    // Buffers and store are zero: until the next frame the stage plays out zeros.
    for (; tick != 0; tick = tick == 1023 ? 0 : tick + 1)
    {
        stage.process ({ 0.0, 0.0 }, tick);
        ASSERT_EQ (stage.output[0], 0.0);
    }
    // The next frame holds zeros, but the filter still rings from the old frames.
    stage.process ({ 0.0, 0.0 }, 0);
    EXPECT_NE (stage.output[0], 0.0);
}
