/*
 * Tests the detector stage fed from a four-band crossover. DetectorRig passes each stereo step
 * through the crossover, copies the bands and the unsplit frame into the detector inputs, and runs
 * the detector with seeded uniform noise. The tests cover the density mapping and drives, the
 * start-up mute, and the freeze gate against its threshold and a slow average. They also check
 * that lows and highs never reach the detector, that spread holds while no signal is present, the
 * band-level floor, ramps and re-initialisation, and that the two-lane path matches the one-lane
 * path bit for bit.
 */
#include "model/stages/DetectorPaths.h"
#include "model/stages/FourBandCrossover.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tavrin;

namespace
{
constexpr double kGateThreshold = 0.03162; // -30 dB
constexpr int kDetectorOpenSteps = 2 * 61440; // 2.56 s

// A detector stage fed from a crossover, driven by a stereo programme function of the step.
struct DetectorRig
{
    // The detector reads the crossover's bands, so on each step the crossover must run first.
    DetectorPaths detector;
    FourBandCrossover crossover;
    UniformNoise noise;
    DetectorInputs inputs;
    // n counts steps and is also the phase index in tone, so tone calls in a row continue the same
    // waveform without a jump.
    long n = 0;

    DetectorRig()
    {
        detector.initialize();
        crossover.initialize();
        // Seeding with 0.0 makes the noise sequence the same in every rig; the lane test seeds its
        // own noise the same way so both sides draw identical values.
        noise.seed (0.0);
        inputs.startupRamp = 1.0;
        inputs.densityFactor = 0.4;
        inputs.driveGain = 15.0;
        inputs.lowsGain = 1.0;
        inputs.highsGain = 1.0;
        inputs.gateThresholdGain = kGateThreshold;
    }

    // The crossover runs first because its bands from this step become the detector's bands, while
    // frame carries the unsplit input.
    void step (const Stereo& x)
    {
        crossover.process (x);
        inputs.bands = crossover.bands;
        inputs.frame = x;
        detector.process (inputs, noise);
        ++n;
    }

    // A 1 kHz tone of `amplitude` in quadrature on the two channels, for `seconds`.
    void tone (double amplitude, double seconds, double frequencyHz = 1000.0)
    {
        // seconds become a step count at 48000 per second, truncated; the loop stops once n
        // reaches that count.
        const long end = n + static_cast<long> (seconds * 48000.0);
        const double w = test::kTwoPi * frequencyHz / 48000.0;
        while (n < end)
            step ({ amplitude * std::sin (w * n), amplitude * std::cos (w * n) });
    }
};
} // namespace

TEST (DetectorPaths, DensityBoostFractionAndDrive)
{
    struct Case
    {
        double densityFactor, startupRamp, d, boost, fraction;
    };
    const double halfDb = 1.0592, oneAndHalfDb = 1.1885;
    // d is the density factor held between 0.1 and 2.0, then multiplied by the ramp. For example,
    // 0.05 at full ramp gives 0.1, at half ramp 0.05, and 5.0 gives 2.0. Boost and fraction rise
    // in steps with d, as the rows list.
    const Case cases[] = {
        { 0.05, 1.0, 0.1, 1.0, 0.45 },                                   // Density 0
        { 0.05, 0.5, 0.05, 1.0, 0.45 },
        { 0.3, 1.0, 0.3, 1.0, 0.55 },
        { 0.45, 1.0, 0.45, halfDb, 0.75 },
        { 0.65, 1.0, 0.65, halfDb * halfDb, 0.75 },
        { 0.75, 1.0, 0.75, halfDb * halfDb, 0.85 },
        { 1.05, 1.0, 1.05, halfDb * halfDb * oneAndHalfDb, 0.89 },       // Density 100
        { 1.05, 0.8, 0.84, halfDb * halfDb, 0.85 },                      // ramp not yet past 0.85/1.05
        { 5.0, 1.0, 2.0, halfDb * halfDb * oneAndHalfDb, 0.89 },
    };
    for (const auto& c : cases)
    {
        DetectorPaths detector;
        detector.initialize();
        UniformNoise noise;
        noise.seed (0.0);
        DetectorInputs in;
        in.densityFactor = c.densityFactor;
        in.startupRamp = c.startupRamp;
        in.driveGain = 15.0;
        in.lowsGain = in.highsGain = 1.0;
        in.gateThresholdGain = kGateThreshold;
        in.band2DriveFeedback = 2.0;
        detector.process (in, noise);
        // With a drive gain of 15, drive is 150 times the ramp. band2Drive adds 0.0625 of the
        // feedback to the larger of 1 and 0.84 times the boost, then multiplies by that drive. At
        // density 100: boost ≈ 1.3334 and c2 ≈ 1.120, so band2Drive ≈ 1.245 * 150 ≈ 186.8.
        EXPECT_DOUBLE_EQ (detector.density, c.d) << c.densityFactor;
        EXPECT_DOUBLE_EQ (detector.densityBoost, c.boost) << c.densityFactor;
        EXPECT_DOUBLE_EQ (detector.densityFraction, c.fraction) << c.densityFactor;
        EXPECT_DOUBLE_EQ (detector.drive, 150.0 * c.startupRamp);
        const double c2 = std::max (1.0, 0.84 * c.boost);
        EXPECT_DOUBLE_EQ (detector.band2Drive, (2.0 * 0.0625 + c2) * 150.0 * c.startupRamp) << c.densityFactor;
    }
}

TEST (DetectorPaths, LowsAndHighsChangeNothing)
{
    // moved differs only in lows and highs, and halfway through it switches to NaN and zero. Every
    // compared output must still stay identical, so these gains must reach none of them.
    DetectorRig plain, moved;
    moved.inputs.lowsGain = 4.0;
    moved.inputs.highsGain = 0.25;
    const double w = test::kTwoPi * 440.0 / 48000.0;
    for (int n = 0; n < 20000; ++n)
    {
        if (n == 10000)
        {
            moved.inputs.lowsGain = std::numeric_limits<double>::quiet_NaN();
            moved.inputs.highsGain = 0.0;
        }
        const Stereo x { 0.3 * std::sin (w * n), 0.2 * std::sin (3.1 * w * n) };
        plain.step (x);
        moved.step (x);
        ASSERT_EQ (plain.detector.densityBoost, moved.detector.densityBoost);
        ASSERT_EQ (plain.detector.band2Drive, moved.detector.band2Drive);
        ASSERT_EQ (plain.detector.bandLevels, moved.detector.bandLevels);
        ASSERT_EQ (plain.detector.spread, moved.detector.spread);
    }
}

TEST (DetectorPaths, DetectorIsMutedUntilItsRampHasRisen)
{
    DetectorRig rig;
    // 2.5 s falls inside the 2.56 s opening time, so the detector outputs stay zero while the band
    // levels already respond. Another 0.1 s takes the rig past the opening, and the signal
    // appears.
    rig.tone (0.5, 2.5);
    EXPECT_EQ (rig.detector.detectorSignal[0], 0.0);
    EXPECT_EQ (rig.detector.gateFlag, 0.0);
    EXPECT_EQ (rig.detector.signalPresent, 0.0);
    EXPECT_EQ (rig.detector.spread, 0.0);
    EXPECT_GT (rig.detector.bandLevels[2], 0.1); // band levels are measured all the same
    rig.tone (0.5, 0.1);
    EXPECT_NE (rig.detector.detectorSignal[0], 0.0);
}

TEST (DetectorPaths, FreezeGateFollowsProgrammeAgainstTheThreshold)
{
    // Steady programme opens the gate when (|L| + |R|) after K-weighting exceeds 0.1 * 5.623 times
    // the threshold gain; the quadrature 1 kHz tone gives |L| + |R| of about 1.37 * amplitude, so
    // the gate opens near 0.41 * threshold gain. Cases lie 2.5 dB or more either side.
    struct Case
    {
        double thresholdGain, amplitude;
        bool open;
    };
    // Each case follows the estimate above. For a threshold of 0.03162 the opening point is about
    // 0.013, so 0.02 opens the gate and 0.0095 leaves it closed.
    const Case cases[] = {
        { 0.03162, 0.1, true }, { 0.03162, 0.02, true }, { 0.03162, 0.0095, false }, { 0.03162, 0.001, false },
        { 0.1, 0.1, true },     { 0.1, 0.031, false },   { 1.0, 0.8, true },          { 1.0, 0.3, false },
    };
    for (const auto& c : cases)
    {
        DetectorRig rig;
        rig.inputs.gateThresholdGain = c.thresholdGain;
        // Runs 4 s past the 2.56 s opening, so the flags and the smoothed gate have settled.
        rig.tone (c.amplitude, 2.56 + 4.0);
        EXPECT_EQ (rig.detector.gateFlag, c.open ? 1.0 : 0.0) << c.thresholdGain << ' ' << c.amplitude;
        EXPECT_EQ (rig.detector.signalPresent, c.open ? 1.0 : 0.0) << c.thresholdGain << ' ' << c.amplitude;
        EXPECT_NEAR (rig.detector.gate, c.open ? 1.0 : 0.0, 1e-6) << c.thresholdGain << ' ' << c.amplitude;
    }
}

TEST (DetectorPaths, SuddenDropClosesTheGateUntilTheSlowAverageFollows)
{
    DetectorRig rig;
    // Eight seconds let the slow average settle on the 0.3 tone before the drop.
    rig.tone (0.3, 8.0);
    ASSERT_EQ (rig.detector.gateFlag, 1.0);

    // 6 dB down: still far above the threshold, but below 0.707 of the slow average.
    rig.tone (0.15, 0.05);
    EXPECT_EQ (rig.detector.gateFlag, 0.0);
    // signalPresent stays 1 while gateFlag drops. Presence is judged against the threshold, while
    // the gate is also judged against the slow average.
    EXPECT_EQ (rig.detector.signalPresent, 1.0);
    EXPECT_LT (rig.detector.gate, 0.7);

    // The 0.33 Hz slow average settles down and the gate opens again.
    rig.tone (0.15, 3.0);
    EXPECT_EQ (rig.detector.gateFlag, 1.0);
    EXPECT_GT (rig.detector.gate, 0.999);
}

TEST (DetectorPaths, SpreadFreezesWhileNoSignalIsPresent)
{
    DetectorRig rig;
    // A 300 Hz tone well above the gate gives a moving spread between 0.4 and 1.
    rig.tone (0.2, 6.0, 300.0);
    ASSERT_EQ (rig.detector.signalPresent, 1.0);
    const double movingSpread = rig.detector.spread;
    EXPECT_GE (movingSpread, 0.4);
    EXPECT_LE (movingSpread, 1.0);

    // Programme far below the gate, with another spectrum: levels move, Sp is held.
    rig.tone (0.004, 0.01, 8000.0);
    ASSERT_EQ (rig.detector.signalPresent, 0.0);
    const double frozen = rig.detector.spread;
    const auto levelsBefore = rig.detector.bandLevels;
    rig.tone (0.004, 3.0, 8000.0);
    EXPECT_EQ (rig.detector.signalPresent, 0.0);
    EXPECT_NEAR (rig.detector.spread, frozen, 1e-12);
    // Energy moves from the second band to the fourth, while spread stays within 1e-12 of its
    // frozen value.
    EXPECT_LT (rig.detector.bandLevels[1], 0.5 * levelsBefore[1]);
    EXPECT_GT (rig.detector.bandLevels[3], 2.0 * levelsBefore[3]);

    // Programme back: Sp moves again.
    rig.tone (0.2, 1.0, 8000.0);
    EXPECT_GT (std::fabs (rig.detector.spread - frozen), 1e-3);
}

TEST (DetectorPaths, SilenceKeepsBandLevelsAboveTheFloor)
{
    DetectorRig rig;
    // Every level is checked on each of the 480000 silent steps, so a single step at zero fails
    // the test.
    for (int n = 0; n < 10 * 48000; ++n)
    {
        rig.step ({ 0.0, 0.0 });
        for (double level : rig.detector.bandLevels)
            ASSERT_GT (level, 0.0);
    }
    // The floor of 0.0001 and the noise term (up to 0.000316) set the level.
    double loudest = 0.0;
    for (double level : rig.detector.bandLevels)
    {
        EXPECT_GE (level, 0.0001);
        EXPECT_LE (level, 0.00025);
        loudest = std::max (loudest, level);
    }
    EXPECT_EQ (rig.detector.signalPresent, 0.0);
    // reference settles at 0.4 of the loudest band level, within 2 percent.
    EXPECT_NEAR (rig.detector.reference, 0.4 * loudest, 0.02 * loudest);
}

TEST (DetectorPaths, BandRampsAndReinitialisation)
{
    DetectorRig rig;
    rig.step ({ 0.0, 0.0 });
    for (double r : rig.detector.bandRamps)
        EXPECT_EQ (r, 0.0001);
    // The ramps rise over time. Band 1 is still under 0.5 at 1.55 s, band 4 is past 0.5 by 1.65 s,
    // and band 3 ends near 0.95 after about 9.65 s.
    rig.tone (0.2, 1.55, 300.0);
    EXPECT_LT (rig.detector.bandRamps[0], 0.5);
    rig.tone (0.2, 0.1, 300.0);
    EXPECT_GT (rig.detector.bandRamps[3], 0.5);
    rig.tone (0.2, 8.0, 300.0);
    EXPECT_NEAR (rig.detector.bandRamps[2], 0.95, 0.01);
    ASSERT_GT (rig.detector.occupancy, 0.0);
    ASSERT_GT (rig.detector.spread, 0.0);

    // Occupancy and spread go back to 0; ramps and levels continue.
    const auto ramps = rig.detector.bandRamps;
    const auto levels = rig.detector.bandLevels;
    // Only the detector is re-initialised. The rig's crossover and step count keep running, and
    // the checks below show that ramps and levels carry over.
    rig.detector.initialize();
    EXPECT_EQ (rig.detector.occupancy, 0.0);
    EXPECT_EQ (rig.detector.spread, 0.0);
    rig.tone (0.2, 0.001, 300.0);
    // One millisecond of tone after initialize is enough to make previousOccupancy nonzero again.
    EXPECT_EQ (rig.detector.previousOccupancy != 0.0, true);
    EXPECT_GE (rig.detector.bandRamps[0], ramps[0]);
    EXPECT_NEAR (rig.detector.bandLevels[1], levels[1], 0.01 * levels[1]);
}

// Two lanes at once (channels, and bands for the levels) give the bits of one lane at a time,
// also while the density and the start-up ramp move.
TEST (DetectorPaths, LanePairsGiveTheBitsOfOneLaneAtATime)
{
    // perLane runs the one-lane detector inside the rig. packed then gets the same inputs the rig
    // has just filled in, plus its own identically seeded noise, so every step compares state
    // after identical input.
    DetectorRig perLane;
    DetectorPaths packed;
    packed.initialize();
    UniformNoise packedNoise;
    packedNoise.seed (0.0);
    const double w = test::kTwoPi * 700.0 / 48000.0;
    for (long n = 0; n < 3 * 48000; ++n)
    {
        // The density factor cycles through 0.2, 0.5, 0.8 and 1.1 every 20000 steps, and the ramp
        // rises over the first 30000 steps. The amplitude switches between 0.5 and 0.001 every
        // 30000 steps, so the gate both opens and closes.
        perLane.inputs.densityFactor = 0.2 + 0.3 * static_cast<double> ((n / 20000) % 4);
        perLane.inputs.startupRamp = n < 30000 ? n / 30000.0 : 1.0;
        perLane.inputs.band2DriveFeedback = std::sin (0.01 * n);
        const double a = (n / 30000) % 2 == 0 ? 0.5 : 0.001;
        perLane.step ({ a * std::sin (w * n), 0.3 * a * std::cos (3.1 * w * n) });
        packed.process<LanePair> (perLane.inputs, packedNoise);

        const DetectorPaths& d = perLane.detector;
        ASSERT_EQ (d.band1Detector, packed.band1Detector) << n;
        ASSERT_EQ (d.detectorSignal, packed.detectorSignal) << n;
        ASSERT_EQ (d.bandLevels, packed.bandLevels) << n;
        ASSERT_EQ (d.occupancy, packed.occupancy) << n;
        ASSERT_EQ (d.spread, packed.spread) << n;
        ASSERT_EQ (d.gate, packed.gate) << n;
        ASSERT_EQ (d.densityBoost, packed.densityBoost) << n;
        ASSERT_EQ (d.densityFraction, packed.densityFraction) << n;
        ASSERT_EQ (d.band2Drive, packed.band2Drive) << n;
    }
}

TEST (DetectorPaths, DensityFollowsItsControlOnTheSameDetector)
{
    DetectorRig rig;
    // The rig's ramp is 1. Density 0.3 gives boost 1 and fraction 0.55, and 1.05 gives the full
    // boost and 0.89. Halving the ramp then gives d = 0.525 and fraction 0.75 on the same
    // detector, so the mapping follows the current inputs on each step.
    rig.inputs.densityFactor = 0.3;
    rig.step ({});
    EXPECT_DOUBLE_EQ (rig.detector.densityBoost, 1.0);
    EXPECT_DOUBLE_EQ (rig.detector.densityFraction, 0.55);
    rig.inputs.densityFactor = 1.05;
    rig.step ({});
    EXPECT_DOUBLE_EQ (rig.detector.densityBoost, 1.0592 * 1.0592 * 1.1885);
    EXPECT_DOUBLE_EQ (rig.detector.densityFraction, 0.89);
    rig.inputs.startupRamp = 0.5;
    rig.step ({});
    EXPECT_DOUBLE_EQ (rig.detector.density, 0.525);
    EXPECT_DOUBLE_EQ (rig.detector.densityFraction, 0.75);
}
