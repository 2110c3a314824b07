#include "model/stages/BandCompensators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace tavrin;

namespace
{
constexpr double kTwoPi = 6.283185307179586;

// Scale that the band-3 detector applies before the peak estimate.
constexpr double kBand3Scale = 0.5623413251903491 * 0.6 * 1.25893 / (0.446684 * 0.72 * 1.5);

constexpr double kBand4Scale = 0.5623413251903491 * 0.6 * 1.25893 / (0.446684 * 0.65 * 1.5);

BandCompensatorInputs sineInBand (std::size_t k, double scale, double frequencyHz, double phase, int n,
                                  double scaledPeak, double levelTerm)
{
    BandCompensatorInputs in;
    const double x = scaledPeak / scale * std::sin (kTwoPi * frequencyHz / 48000.0 * n + phase);
    in.detector[k] = { x, x };
    in.processed[k] = { x, x };
    in.levelTerm.fill (levelTerm);
    in.density = 0.4;
    in.densityBoost = 1.0;
    in.sampleCounter = static_cast<uint32_t> (n);
    return in;
}

BandCompensatorInputs sineInBand3 (int n, double scaledPeak, double levelTerm)
{
    return sineInBand (2, kBand3Scale, 1000.0, 0.0, n, scaledPeak, levelTerm);
}

// Sampled at +-0.707 of its peak; the estimator sees close to the true peak at every sample.
BandCompensatorInputs quarterRateSineInBand4 (int n, double scaledPeak)
{
    return sineInBand (3, kBand4Scale, 12000.0, kTwoPi / 8.0, n, scaledPeak, 0.0);
}
} // namespace

TEST (BandCompensators, PeaksAtOrBelowOneGiveZeroOvershootAndTheSettledExcessFloor)
{
    struct Case
    {
        double levelTerm, settledExcess;
    };
    for (const Case c : { Case { 0.0, 0.00000316 }, { 0.02, 0.125 * 0.02 }, { 0.5, 0.125 * 0.5 } })
    {
        SCOPED_TRACE (c.levelTerm);
        BandCompensators stage;
        stage.initialize();
        FeedbackValues feedback;
        double largestOvershoot = 0.0;
        for (int n = 0; n < 96000; ++n)
        {
            stage.process (sineInBand3 (n, 0.97, c.levelTerm), feedback);
            largestOvershoot = std::max ({ largestOvershoot, stage.band (2).overshootDb[0], stage.band (2).overshootDb[1] });
        }
        EXPECT_EQ (largestOvershoot, 0.0);
        EXPECT_EQ (stage.band (2).channelTerm[0], 0.1);
        EXPECT_NEAR (feedback.bandExcess[2], c.settledExcess, 1e-6 * c.settledExcess);
        EXPECT_NEAR (stage.band (2).fast[1], c.settledExcess, 1e-6 * c.settledExcess);
    }
}

TEST (BandCompensators, OvershootTurnsTheBandDownThroughTheTwoHertzSmoother)
{
    BandCompensators stage;
    stage.initialize();
    FeedbackValues feedback;
    for (int n = 0; n < 4800; ++n)
        stage.process (quarterRateSineInBand4 (n, 2.0), feedback);

    // About 6 dB over the ceiling: the channel term exceeds 0.5, so q jumps to 1.0.
    EXPECT_NEAR (stage.band (3).overshootDb[0], 20.0 * std::log10 (2.0), 0.75);
    EXPECT_EQ (stage.band (3).excessTerm[0], 1.0);
    EXPECT_EQ (stage.band (3).excessTerm[1], 1.0);
    // 100 ms into a 2 Hz smoother (time constant 3820 samples).
    EXPECT_NEAR (feedback.bandExcess[3], 1.0 - std::exp (-4800.0 / 3820.0), 0.01);
    // The memories mark the overshoot for the slow value of the next step.
    EXPECT_EQ (stage.followers (3).memory[0], 10.0);
    // Other bands head for the floor only.
    EXPECT_LT (feedback.bandExcess[1], 0.00000316);
}

TEST (BandCompensators, ChannelExcessAndSideBranchInputAreStoredOnlyAtTheEndOfTheStep)
{
    BandCompensators stage;
    stage.initialize();
    FeedbackValues feedback;
    for (int n = 0; n < 2000; ++n)
        stage.process (quarterRateSineInBand4 (n, 2.0), feedback);
    EXPECT_EQ (feedback.channelExcess[3][0], 0.0);
    EXPECT_GT (stage.followers (3).nextExcess[0], 0.0);

    BandCompensatorInputs in = quarterRateSineInBand4 (2000, 2.0);
    in.processed = { Stereo { 0.2, -0.4 }, Stereo { 0.1, -0.1 }, Stereo { 0.05, -0.3 }, Stereo { -0.2, -0.5 } };
    stage.process (in, feedback);
    EXPECT_EQ (feedback.sideBranchInput, (Stereo { 0.0, 0.0 }));

    stage.storeFeedback (feedback);
    EXPECT_EQ (feedback.channelExcess[3], stage.followers (3).nextExcess);
    // Per channel the largest of half of band 1 and the other bands, signed.
    EXPECT_EQ (feedback.sideBranchInput, (Stereo { 0.1, -0.1 }));

    stage.initialize();
    EXPECT_EQ (stage.followers (3).nextExcess[0], 0.0);
    EXPECT_EQ (stage.followers (3).peak[0].y, 0.0);
}

TEST (BandCompensators, PeakEstimatorFindsTheTruePeakOfAQuarterRateSine)
{
    // Full-scale 12 kHz sine sampled at +-0.707 of its peak.
    CompensatorEstimator estimator;
    const auto config = compensatorConfig (CompensatorParams {});
    double lowest = 2.0, highest = 0.0;
    for (int n = 0; n < 4800; ++n)
    {
        const double x = std::sin (kTwoPi * 0.25 * n + kTwoPi / 8.0);
        const Stereo p = estimator.process (config, { x, -x });
        if (n >= 100)
        {
            lowest = std::min ({ lowest, p[0], p[1] });
            highest = std::max ({ highest, p[0], p[1] });
        }
    }
    EXPECT_GE (lowest, 0.92);
    EXPECT_LE (highest, 1.0);
}

TEST (ChannelFollowers, BandFourTimingExample)
{
    constexpr double kBand4Rise = 0.003;
    ChannelFollowers f;
    Stereo excess {};
    const Stereo term { 0.1, 0.1 };
    int withinTenth = -1, heldUntil = -1;
    double excessWhenFastDrops = 0.0;
    for (int n = 0; n < 6000; ++n)
    {
        const Stereo fast = n < 1000 ? Stereo { 1.0, 1.0 } : Stereo { 0.0, 0.0 };
        f.update (fast, term, excess, kBand4Rise);
        if (n == 0)
        {
            EXPECT_EQ (f.peak[0].y, 5.0);   // jumps at once
            EXPECT_DOUBLE_EQ (f.nextExcess[0], 0.003);
        }
        if (n == 332) // 333 samples into the rise
        {
            EXPECT_NEAR (f.nextExcess[0], 1.0 - std::exp (-1.0), 0.001);
        }
        if (withinTenth < 0 && f.nextExcess[0] >= 0.9)
            withinTenth = n;
        if (n == 999)
            excessWhenFastDrops = f.nextExcess[0];
        if (n >= 1000 && heldUntil < 0 && f.peak[0].y <= 1.0)
            heldUntil = n;
        excess = f.nextExcess;   // stored at the end of the step
    }
    EXPECT_NEAR (withinTenth, 767, 5);
    EXPECT_NEAR (heldUntil, 3219, 10);
    // While H stayed above 1 the channel excess barely moved ...
    // ... and afterwards decays with the 20000-sample constant.
    const double atRelease = excess[0] / std::pow (1.0 - 0.00005, 6000 - heldUntil);
    EXPECT_NEAR (atRelease, excessWhenFastDrops, 0.003);
    EXPECT_EQ (f.memory[0], 1e-9);
}

// The sawtooth's phase by integer arithmetic gives the remainder std::fmod gives, bit for bit,
// over the first seconds and up to where the counter wraps.
TEST (LoudnessFlag, SawtoothIsTheRemainderOfTheTime)
{
    const auto byFmod = [] (uint32_t n) {
        const double t = static_cast<double> (n) / 48000.0 + 0.0;
        const double s = (std::fmod (t, 0.015384615384615385) * 65.0 * 2.0 - 1.0) * 2.0 + 2.0;
        return s > 0.0 ? s : 0.0;
    };
    std::vector<uint32_t> counters;
    for (uint32_t n = 0; n < 300000; ++n)
        counters.push_back (n);
    for (uint64_t n = 300000; n <= 0xffffffffu; n += 9973)
        counters.push_back (static_cast<uint32_t> (n));
    for (uint32_t n = 0xffffffffu - 100000; n != 0; ++n)
        counters.push_back (n);
    int mismatches = 0;
    for (const uint32_t n : counters)
    {
        const double got = LoudnessFlag::sawtooth (n), expected = byFmod (n);
        mismatches += std::memcmp (&got, &expected, sizeof got) != 0 ? 1 : 0;
    }
    EXPECT_EQ (mismatches, 0);
}

TEST (LoudnessFlag, DutyCycleFallsWithTheReading)
{
    EXPECT_EQ (LoudnessFlag::sawtooth (0), 0.0);
    EXPECT_NEAR (LoudnessFlag::sawtooth (369), 4.0 * 369.0 / (48000.0 / 65.0), 1e-9);

    struct Case
    {
        double input, reading, duty;
    };
    for (const Case c : { Case { 0.0, 0.0, 0.975 }, { 100.0, 3.8, 0.025 } })
    {
        SCOPED_TRACE (c.input);
        LoudnessFlag flag;
        flag.initialize();
        const int samples = 48000;
        int high = 0;
        for (int n = 0; n < samples; ++n)
        {
            // Alternating samples: a steady level after the weighting.
            const double x = n % 2 == 0 ? c.input : -c.input;
            high += flag.process ({ x, x }, 0.4, static_cast<uint32_t> (n)) > 0.5 ? 1 : 0;
        }
        EXPECT_EQ (flag.reading, c.reading);
        EXPECT_NEAR (static_cast<double> (high) / samples, c.duty, 0.003);
    }
}
