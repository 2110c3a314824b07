/*
 * Checks the codec preparation stage part by part. The filter sections are judged by their
 * magnitude response from magnitudeDbAt. The mono bass filter, bass balance control, equaliser and
 * high-frequency smoothing are judged by running signals through them. The whole stage is checked
 * by comparing its exact and fast numeric policies bit for bit. Tone gains are measured with
 * test::measureToneGainDb at 48000 steps, and the reference programme supplies the mixed input for
 * the policy comparison.
 */
#include "ReferenceProgramme.h"
#include "ToneMeasurement.h"

#include "model/dsp/FilterResponse.h"
#include "model/stages/CodecPreparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tavrin;

TEST (CodecLowPass, NarrowFilterRemoves17kHzAndWideFilterPassesIt)
{
    struct Case
    {
        // Each case gives a frequency and the dB window its response must fall in: roughly -0.11
        // to 0.01 in the passband, and -300 to -85 in the stopband.
        const std::array<Df2Coefficients, 5>& sections;
        double frequencyHz;
        double minDb, maxDb;
    };
    const Case cases[] = {
        { CodecLowPass::narrowSections(), 1000.0, -0.11, 0.01 },
        { CodecLowPass::narrowSections(), 15000.0, -0.11, 0.01 },
        { CodecLowPass::narrowSections(), 17000.0, -300.0, -85.0 },
        { CodecLowPass::narrowSections(), 20000.0, -300.0, -85.0 },
        { CodecLowPass::wideSections(), 1000.0, -0.1, 0.01 },
        { CodecLowPass::wideSections(), 17000.0, -0.1, 0.01 },
        { CodecLowPass::wideSections(), 18300.0, -0.1, 0.01 },
        { CodecLowPass::wideSections(), 19600.0, -300.0, -85.0 },
        { CodecLowPass::wideSections(), 23000.0, -300.0, -85.0 },
    };
    for (const auto& c : cases)
    {
        // The response is computed from the section coefficients alone; no signal is run through
        // the filter.
        const double db = magnitudeDbAt (c.sections, c.frequencyHz);
        EXPECT_GE (db, c.minDb) << c.frequencyHz;
        EXPECT_LE (db, c.maxDb) << c.frequencyHz;
    }
    // The fixed 20 Hz low-pass of the emphasis detector: unity at DC, 60 dB down from 40 Hz up.
    EXPECT_NEAR (magnitudeDbAt (HfEmphasisDetector::lowPass20HzSections(), 1.0), 0.0, 0.1);
    for (double f : { 40.0, 100.0, 1000.0, 10000.0 })
        EXPECT_LE (magnitudeDbAt (HfEmphasisDetector::lowPass20HzSections(), f), -60.0) << f;
}

TEST (MonoBassFilter, OffPassesTheInputUntouchedOnMovesLowSideIntoBothChannels)
{
    MonoBassFilter off, on;
    double offDiff = 0.0, leftLevel = 0.0, rightLevel = 0.0;
    // Two seconds of steps. The on filter's peak levels are taken only after the first second,
    // once its high-pass has settled.
    for (int n = 0; n < 96000; ++n)
    {
        const Stereo x { std::sin (2.0 * M_PI * 50.0 * n / 48000.0), 0.3 * std::sin (2.0 * M_PI * 3000.0 * n / 48000.0) };
        // The off filter gets a 50 Hz left and a 3 kHz right channel, and must give them back with
        // zero difference on every step.
        const Stereo a = off.process (x, false);
        offDiff = std::max (offDiff, std::max (std::abs (a[0] - x[0]), std::abs (a[1] - x[1])));

        // The on filter gets the 50 Hz tone in the left channel only, so its low side should
        // appear at about half amplitude in both outputs.
        const Stereo left { x[0], 0.0 };
        const Stereo b = on.process (left, true);
        if (n > 48000)
        {
            leftLevel = std::max (leftLevel, std::abs (b[0]));
            rightLevel = std::max (rightLevel, std::abs (b[1]));
        }
    }
    EXPECT_EQ (offDiff, 0.0);
    // Half amplitude in each channel, give or take the part of the side that the 100 Hz
    // second-order high-pass leaves at 50 Hz (-12 dB).
    EXPECT_NEAR (leftLevel, 0.5, 0.1);
    EXPECT_NEAR (rightLevel, 0.5, 0.1);
}

TEST (BassBalanceControl, StrongBassRaisesTheAttenuationAndSilenceReleasesIt)
{
    auto control = std::make_unique<BassBalanceControl>();
    control->initialize();

    // A freshly built control never boosts the bass while its smoother starts from zero.
    for (int n = 0; n < 100; ++n)
    {
        // Half-scale DC on both channels; attenuation[0] must be at least 1 on each of the first
        // 100 steps.
        control->process ({ 0.5, 0.5 });
        EXPECT_GE (control->attenuation[0], 1.0);
    }

    // Five seconds of a full-scale 40 Hz tone must push the attenuation above 1.2. Thirty seconds
    // of silence must then bring it back within 0.001 of 1.
    for (int n = 0; n < 5 * 48000; ++n)
    {
        const double s = std::sin (2.0 * M_PI * 40.0 * n / 48000.0);
        control->process ({ s, s });
    }
    EXPECT_GT (control->attenuation[0], 1.2);

    for (int n = 0; n < 30 * 48000; ++n)
        control->process ({ 0.0, 0.0 });
    EXPECT_NEAR (control->attenuation[0], 1.0, 1e-3);
}

TEST (BassBalanceControl, UnityFactorGivesTheCrossoverAllPassAtHalfAmplitude)
{
    auto control = std::make_unique<BassBalanceControl>();
    control->initialize();
    // A quiet mid tone leaves the bass level far below the 0.1 floor of the upper band.
    const double db = test::measureToneGainDb ([&] (double x) { return control->process ({ 0.01 * x, 0.01 * x })[0] / 0.01; }, 1000.0, 48000);
    EXPECT_NEAR (db, 20.0 * std::log10 (0.5), 0.01);
}

TEST (CodecEqualiser, CutsOneDecibelAt250HzAnd4500Hz)
{
    CodecEqualiser eq;
    eq.initialize();
    eq.process ({ 0.0, 0.0 });   // designs both sections
    // Each section cuts 1 dB at its own frequency and stays within 0.01 dB of unity at the other
    // section's frequency, so the two cuts do not overlap.
    EXPECT_NEAR (magnitudeDbAt (eq.lowCut.coefficients(), 250.0), -1.0, 1e-6);
    EXPECT_NEAR (magnitudeDbAt (eq.presenceCut.coefficients(), 4500.0), -1.0, 1e-6);
    EXPECT_NEAR (magnitudeDbAt (eq.lowCut.coefficients(), 4500.0), 0.0, 0.01);
    EXPECT_NEAR (magnitudeDbAt (eq.presenceCut.coefficients(), 250.0), 0.0, 0.01);
}

TEST (CodecEqualiser, RunsTheDesignedCuts)
{
    for (const double frequencyHz : { 250.0, 4500.0 })
    {
        CodecEqualiser eq;
        eq.initialize();
        // A running equaliser must match the designed -1 dB within 0.05 dB at each cut frequency.
        const double db = test::measureToneGainDb ([&] (double x) { return eq.process ({ x, x })[0]; }, frequencyHz, 48000);
        EXPECT_NEAR (db, -1.0, 0.05) << frequencyHz;
    }
}

// The fast policy steps both channels at once and leaves out pass-through sections: the same bits
// as the exact policy, through every codec choice and a moving level hold.
TEST (CodecPreparation, FastPolicyGivesTheExactPolicysBits)
{
    auto exact = std::make_unique<CodecPreparation>();
    auto fast = std::make_unique<CodecPreparation>();
    exact->initialize();
    fast->initialize();
    test::ReferenceProgramme programme;
    // hold is kept outside the stages. After each step it is updated from the exact stage's peak
    // follower maximum, and both stages get it on the next step.
    double hold = 0.0;
    for (int n = 0; n < 4 * 24000; ++n)
    {
        // The codec choice steps through 0, 1, 2 and 3, one every 24000 steps, so the 96000-step
        // run covers every choice. The third input is a fast sine that differs on each step.
        const CodecPreparation::Inputs in { programme.next(), static_cast<double> ((n / 24000) % 4), std::sin (1.3 * n), hold };
        const Stereo a = exact->process<ExactNumerics> (in);
        const Stereo b = fast->process<FastNumerics> (in);
        // The two outputs must be equal as whole stereo pairs on every step.
        ASSERT_EQ (a, b) << n;
        hold = nextHfLevelHold (hold, exact->hfSmoothing.peakFollowerMax);
    }
    // A nonzero final hold shows that the moving-hold input was exercised.
    EXPECT_GT (hold, 0.0);
}

TEST (HfSmoothingFilter, CoefficientStaysOpenWhenOffAndAboveTheCodecFloorOtherwise)
{
    struct Case
    {
        int codec;
        double floor;
    };
    // Codec 0 runs with the enable flag false and must keep the coefficient at 1. Codecs 1 to 3
    // run enabled, and each has its own lowest allowed coefficient.
    for (const Case c : { Case { 0, 1.0 }, Case { 1, 0.4 }, Case { 2, 0.1 }, Case { 3, 0.2 } })
    {
        HfSmoothingFilter filter;
        double lowest = 1.0;
        for (int n = 0; n < 48000; ++n)
        {
            const double x = 0.3 * std::sin (2.0 * M_PI * 300.0 * n / 48000.0);
            filter.process ({ x, x }, c.codec, c.codec > 0, 0.0, 0.0);
            // The lowest coefficient over one second of a 300 Hz tone is compared with the floor,
            // and the last value must not exceed 1.
            lowest = std::min (lowest, filter.coefficient);
        }
        EXPECT_GE (lowest, c.floor) << c.codec;
        EXPECT_LE (filter.coefficient, 1.0);
    }
}

TEST (HfLevelHold, JumpsTowardsALouderFollowerAndOtherwiseDecays)
{
    EXPECT_NEAR (nextHfLevelHold (0.0, 2.0), 0.2, 1e-12);              // 0.1 of the distance
    EXPECT_NEAR (nextHfLevelHold (1.8, 2.0), 1.8 - 0.0009 * 1.8, 1e-12);   // within 0.3: decays to 0
    // Starting at 0 with a follower of 2, the hold keeps jumping until it is within 0.3 of 2, then
    // decays. It therefore hovers near 1.7 and must end between 1.6 and 1.75.
    double hold = 0.0;
    for (int n = 0; n < 1000; ++n)
        hold = nextHfLevelHold (hold, 2.0);
    EXPECT_GT (hold, 1.6);
    EXPECT_LT (hold, 1.75);
}

TEST (CodecPreparation, CodecIndexTruncatesAndTreatsNaNAsOff)
{
    // codecIndex truncates towards zero and clamps to 0..3: 1.9 gives 1, 7.0 gives 3, and
    // negatives and NaN give 0.
    EXPECT_EQ (CodecPreparation::codecIndex (0.0), 0);
    EXPECT_EQ (CodecPreparation::codecIndex (1.9), 1);
    EXPECT_EQ (CodecPreparation::codecIndex (3.0), 3);
    EXPECT_EQ (CodecPreparation::codecIndex (7.0), 3);
    EXPECT_EQ (CodecPreparation::codecIndex (-2.0), 0);
    EXPECT_EQ (CodecPreparation::codecIndex (std::nan ("")), 0);
}
