/*
 * Drives the bass clipper with hand-built band inputs and checks four things. Below the ceiling
 * the bass leaves scaled and delayed. A burst above the ceiling is reduced in delay line A ahead
 * of its peak. Bass and an upper band leave on the same step. The per-channel and two-lane paths
 * agree bit for bit. Each test calls storeFeedback after every process, so the overshoot divisor
 * from one step reaches the next one.
 */
#include "model/stages/BassClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

using namespace tavrin;

namespace
{
// Used to build each test tone's phase step: frequency times this, divided by the 48000 sample
// rate.
constexpr double kTwoPi = 6.283185307179586;

// Sets only the first two processed bands and leaves every other input at its default, so a test
// that needs band 4 or noise sets those after the call.
BassClipperInputs bands (const Stereo& bass, const Stereo& band2 = {})
{
    BassClipperInputs in;
    in.processed[0] = bass;
    in.processed[1] = band2;
    return in;
}

// Two seconds of silence: the ceiling settles at its floor of 7.3 / 4.
void settle (BassClipper& clipper, FeedbackValues& feedback)
{
    // 96000 steps at 48000 per second are the two seconds. Storing the feedback on each step keeps
    // the same call order the tests use.
    for (int n = 0; n < 96000; ++n)
    {
        clipper.process (bands ({}), feedback);
        clipper.storeFeedback (feedback);
    }
}
} // namespace

TEST (BassClipper, BassBelowTheCeilingLeavesAsHalfTheClipperInputDelayedBy169Samples)
{
    BassClipper clipper;
    FeedbackValues feedback;
    settle (clipper, feedback);
    // The tone test depends on this check. With a ceiling of 1.825, the 2.0 tone scaled by 0.7
    // peaks at 1.4, so nothing should be corrected.
    ASSERT_NEAR (clipper.ceiling, 7.3 * 0.25, 1e-6);

    std::vector<Stereo> input;
    for (int n = 0; n < 4000; ++n)
    {
        const double x = 2.0 * std::sin (kTwoPi * 60.0 / 48000.0 * n);   // 0.7 * 2 stays below 1.825
        input.push_back ({ x, -0.5 * x });
        const Stereo out = clipper.process (bands (input.back()), feedback);
        clipper.storeFeedback (feedback);
        // For the first 169 steps the delay line still gives out zeros. After that, each output is
        // 0.5 * 0.7 times the input from 169 steps earlier; at n = 169, for example, it is 0.35 *
        // input[0].
        const Stereo expected = n >= 169 ? Stereo { 0.5 * 0.7 * input[n - 169][0], 0.5 * 0.7 * input[n - 169][1] } : Stereo {};
        ASSERT_NEAR (out[0], expected[0], 1e-15) << n;
        ASSERT_NEAR (out[1], expected[1], 1e-15) << n;
    }
    // With nothing above the ceiling, the divisor fed back stays zero on both channels.
    EXPECT_EQ (feedback.overshootDivisor, (Stereo { 0.0, 0.0 }));
}

TEST (BassClipper, PeakAboveTheCeilingIsCorrected130SamplesBeforeItLeavesDelayLineA)
{
    BassClipper clipper;
    FeedbackValues feedback;
    settle (clipper, feedback);

    constexpr int kPeakAt = 500;
    std::vector<double> x;
    for (int n = 0; n < 1200; ++n)
    {
        // A 60 Hz tone with one 5 ms burst well above the ceiling.
        const double burst = (n >= kPeakAt && n < kPeakAt + 240) ? 5.0 : 1.0;
        // The quarter-turn phase makes this a cosine centred on kPeakAt, so the burst's largest
        // sample, 5.0, falls exactly on step 500.
        const double bass = burst * std::sin (kTwoPi * 60.0 / 48000.0 * (n - kPeakAt) + kTwoPi / 4.0);
        // x keeps the uncorrected first-stage value, 0.7 times the bass, so x[n - 130] is what the
        // delay line would give out if no correction were made.
        x.push_back (0.7 * bass);
        clipper.process (bands ({ bass, bass }), feedback);
        clipper.storeFeedback (feedback);

        const double delayed = n >= 130 ? x[n - 130] : 0.0;
        if (n < kPeakAt)
        {
            ASSERT_EQ (clipper.firstStageOutput[0], delayed) << n;   // nothing to correct yet
        }
        else if (n == kPeakAt)
        {
            EXPECT_LT (clipper.firstStageOutput[0], delayed);         // the correction leads the peak by 130
        }
    }
    // The overshoot divisor rose for the next steps.
    EXPECT_GT (feedback.overshootDivisor[0], 0.0);
    // Both channels carry the same burst, so their divisors must match.
    EXPECT_EQ (feedback.overshootDivisor[0], feedback.overshootDivisor[1]);
}

TEST (BassClipper, BassAndUpperBandImpulsesLeaveAtTheSameStep)
{
    for (const std::size_t band : { std::size_t { 0 }, std::size_t { 1 } })
    {
        SCOPED_TRACE (band);
        BassClipper clipper;
        FeedbackValues feedback;
        settle (clipper, feedback);
        clipper.initialize();

        // arrival stays -1 until the first nonzero left output. A second nonzero sample fails the
        // test, so the impulse must leave as a single sample, not spread over several.
        int arrival = -1;
        for (int n = 0; n < 400; ++n)
        {
            Stereo impulse = n == 10 ? Stereo { 1.0, 1.0 } : Stereo {};
            const Stereo out = clipper.process (band == 0 ? bands (impulse) : bands ({}, impulse), feedback);
            clipper.storeFeedback (feedback);
            if (out[0] != 0.0)
            {
                ASSERT_EQ (arrival, -1) << "more than one output sample";
                arrival = n;
                // A unit impulse on the bass leaves as 0.35 and one on band 2 as 0.27. The two
                // paths have different gains, 0.7 and 0.54, and share the final 0.5.
                EXPECT_DOUBLE_EQ (out[0], band == 0 ? 0.5 * 0.7 : 0.5 * 0.54);
            }
        }
        // The impulse enters at step 10, so with either band it must leave at step 179.
        EXPECT_EQ (arrival, 10 + 169);
    }
}

TEST (BassClipper, BothChannelsAtOnceGiveTheBitsOfOneChannelAtATime)
{
    BassClipper perChannel, packed;
    FeedbackValues feedbackA, feedbackB;
    for (int n = 0; n < 20000; ++n)
    {
        // Unequal channels, bursts well above the ceiling, and an upper band.
        const double burst = (n / 2000) % 2 == 0 ? 6.0 : 0.5;
        const double bass = burst * std::sin (kTwoPi * 55.0 / 48000.0 * n);
        BassClipperInputs in = bands ({ bass, -0.7 * bass + 0.1 }, { 0.3 * std::sin (0.2 * n), 0.2 });
        in.processed[3] = { 0.05, -0.05 * std::cos (0.3 * n) };
        in.noise = std::sin (1.7 * n);
        // process is a template over the lane type. double runs the channels one after the other,
        // and LanePair runs both at once. The two clippers get identical inputs and separate
        // feedback, so any difference shows in the outputs or in the fed-back divisor.
        const Stereo a = perChannel.process<double> (in, feedbackA);
        const Stereo b = packed.process<LanePair> (in, feedbackB);
        perChannel.storeFeedback (feedbackA);
        packed.storeFeedback (feedbackB);
        ASSERT_EQ (a, b) << n;
        ASSERT_EQ (feedbackA.overshootDivisor, feedbackB.overshootDivisor) << n;
    }
    // The 6.0 bursts must have lifted the divisor above zero, which shows the correcting path was
    // part of the comparison.
    EXPECT_GT (feedbackA.overshootDivisor[0], 0.0);
}
