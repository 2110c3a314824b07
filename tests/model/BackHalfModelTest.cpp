/*
 * Runs the Tavrin7_TV6f model one stereo sample at a time through rootStep on synthetic programmes
 * and checks its output end to end. The checks cover true peak under the ceiling, bass balance per
 * codec choice, removal of a 17 kHz tone by the narrow codecs, side-chain and meter values on mono
 * input and on silence, and finite output under extreme settings. makeModel initialises a model
 * before storing parameters into P, and each test reads its results from out or the side-chain
 * analysis after the steps. The programmes use fixed seeds, so every run sees the same samples.
 */
#include "ToneMeasurement.h"
#include "TruePeak.h"

#include "model/Tavrin7_TV6f.h"
#include "model/RootStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>

using namespace tavrin;

namespace
{
// Sample rate for every conversion between seconds and samples here.
constexpr int kRate = 48000;

// For example, -1 dB gives about 0.891 and -3 dB about 0.708.
double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

// initialize runs first and the parameters are stored afterwards, so the model starts with these
// settings. The defaults are codec choice 1, a -1 dB ceiling and unity master gain.
std::unique_ptr<Tavrin7_TV6f> makeModel (double codec = 1.0, double ceilingDb = -1.0, double masterDb = 0.0)
{
    auto m = std::make_unique<Tavrin7_TV6f>();
    m->initialize();
    m->P.codecChoice.store (codec);
    m->P.ceilingGain.store (dbToGain (ceilingDb));
    m->P.masterGain.store (dbToGain (masterDb));
    return m;
}

// Loud, dense programme: clipped noise over two bass tones, with full-scale clicks.
struct DenseProgramme
{
    std::mt19937 rng { 11 };
    std::normal_distribution<double> noise { 0.0, 0.5 };
    long n = 0;

    Stereo next()
    {
        const double t = static_cast<double> (n) / kRate;
        // Noise with standard deviation 0.5 plus a 0.6 sine, 55 Hz on the left and 82 Hz on the
        // right, clipped to ±1, so many samples sit at full scale.
        double l = noise (rng) + 0.6 * std::sin (2.0 * M_PI * 55.0 * t);
        double r = noise (rng) + 0.6 * std::sin (2.0 * M_PI * 82.0 * t);
        l = std::max (-1.0, std::min (1.0, l));
        r = std::max (-1.0, std::min (1.0, r));
        ++n;
        return { l, r };
    }
};

// Isolated full-scale clicks of both signs over quiet noise.
struct Clicks
{
    std::mt19937 rng { 12 };
    std::normal_distribution<double> noise { 0.0, 0.01 };
    long n = 0;

    Stereo next()
    {
        // A click every 9600 samples, 0.2 s: left +1 with right -1 at phase 0, both +1 at phase 1,
        // and quiet noise otherwise.
        const long phase = n++ % 9600;
        if (phase < 2)
            return { 1.0, phase == 0 ? -1.0 : 1.0 };
        return { noise (rng), noise (rng) };
    }
};

template <typename Programme>
double outputTruePeakDb (Tavrin7_TV6f& m, Programme& programme, int seconds, int skipSeconds)
{
    // Only samples after skipSeconds reach the meter: 12 s with 3 skipped meters the last 9 s.
    test::TruePeakMeter meter;
    for (long n = 0; n < static_cast<long> (seconds) * kRate; ++n)
    {
        const Stereo x = programme.next();
        rootStep (m, x[0], x[1]);
        if (n >= static_cast<long> (skipSeconds) * kRate)
            meter.add (m.out.output[0], m.out.output[1]);
    }
    return meter.truePeakDb();
}

// Level of a tone of frequencyHz in each output channel, by correlation after settling.
Stereo outputToneLevel (Tavrin7_TV6f& m, double frequencyHz, const Stereo& inputAmplitude, int settleSamples, int measureSamples)
{
    // Correlating the output with e^(-jwn) over the measure window and scaling by 2/N gives the
    // amplitude at that frequency. A tone A sin(wn) passed unchanged reads about A, so 0.25 in
    // reads about 0.25 out.
    const double w = 2.0 * M_PI * frequencyHz / kRate;
    std::complex<double> acc[2] {};
    for (int n = 0; n < settleSamples + measureSamples; ++n)
    {
        const double s = std::sin (w * n);
        rootStep (m, inputAmplitude[0] * s, inputAmplitude[1] * s);
        if (n >= settleSamples)
            for (int c = 0; c < 2; ++c)
                acc[c] += m.out.output[static_cast<std::size_t> (c)] * std::polar (1.0, -w * n);
    }
    return { 2.0 * std::abs (acc[0]) / measureSamples, 2.0 * std::abs (acc[1]) / measureSamples };
}
} // namespace

TEST (BackHalfModel, TruePeakStaysUnderTheCeilingOnDenseProgrammeAndClicks)
{
    // The dense programme runs with codec choice 1 and the clicks with choice 0, at both ceilings;
    // the first 3 of 12 s are not metered.
    for (const double ceilingDb : { -1.0, -3.0 })
    {
        SCOPED_TRACE (ceilingDb);
        auto dense = makeModel (1.0, ceilingDb);
        DenseProgramme programme;
        EXPECT_LE (outputTruePeakDb (*dense, programme, 12, 3), ceilingDb);

        auto clicky = makeModel (0.0, ceilingDb);
        Clicks clicks;
        EXPECT_LE (outputTruePeakDb (*clicky, clicks, 12, 3), ceilingDb);
    }
}

TEST (BackHalfModel, ReinitialisingDuringProgrammeKeepsTheOutputUnderTheCeiling)
{
    // initialize() resets the slow gain element to 0 (the limiter floors it at 1e-7): the
    // restart must not let a burst through.
    auto m = makeModel (1.0, -1.0);
    DenseProgramme programme;
    // Four seconds of loud programme come first, then a reset mid-programme, metered from the
    // first sample after it.
    for (int n = 0; n < 4 * kRate; ++n)
    {
        const Stereo x = programme.next();
        rootStep (*m, x[0], x[1]);
    }
    m->initialize();
    EXPECT_LE (outputTruePeakDb (*m, programme, 4, 0), -1.0);
}

TEST (BackHalfModel, CodecChoiceDecidesWhetherBassStaysStereo)
{
    const Stereo leftOnly { 0.25, 0.0 };
    auto off = makeModel (0.0);
    // A 50 Hz tone at 0.25 in the left channel only, settled for 4 s and measured for 1 s.
    const Stereo offLevel = outputToneLevel (*off, 50.0, leftOnly, 4 * kRate, kRate);
    EXPECT_LT (offLevel[1], 0.01 * offLevel[0]);   // choice 0: the right channel stays silent

    // For choices 1 to 3 the right channel must come within 3.5 dB of the left.
    for (const double codec : { 1.0, 2.0, 3.0 })
    {
        auto on = makeModel (codec);
        const Stereo level = outputToneLevel (*on, 50.0, leftOnly, 4 * kRate, kRate);
        // Both channels carry the tone; the 100 Hz side high-pass leaves up to 3 dB between them.
        EXPECT_NEAR (20.0 * std::log10 (level[1] / level[0]), 0.0, 3.5) << codec;
    }
}

TEST (BackHalfModel, NarrowCodecsRemoveA17kHzTone)
{
    const Stereo tone { 0.1, 0.1 };
    auto wide = makeModel (1.0);
    // Choice 1 passes the tone and gives a reference of at least 1e-3; choices 2 and 3 must be 85
    // dB or more below it.
    const double reference = outputToneLevel (*wide, 17000.0, tone, 3 * kRate, kRate)[0];
    ASSERT_GT (reference, 1e-3);
    for (const double codec : { 2.0, 3.0 })
    {
        auto narrow = makeModel (codec);
        const double level = outputToneLevel (*narrow, 17000.0, tone, 3 * kRate, kRate)[0];
        EXPECT_LE (20.0 * std::log10 (level / reference), -85.0) << codec;
    }
}

TEST (BackHalfModel, MonoProgrammeDrivesTheStereoDifferenceMeasureToItsFloor)
{
    auto m = makeModel();
    DenseProgramme programme;
    for (int n = 0; n < 8 * kRate; ++n)
    {
        const Stereo x = programme.next();
        // Identical left and right samples make the stereo difference zero for 8 s.
        rootStep (*m, x[0], x[0]);
    }
    // EXPECT_DOUBLE_EQ allows only a few ULPs, so the ratio must sit exactly at this value.
    EXPECT_DOUBLE_EQ (m->sideChainAnalysis.stereoDifference.ratio, 0.707);
    EXPECT_NEAR (m->sideChainAnalysis.stereoDifference.factor, 0.794328, 1e-9);
}

TEST (BackHalfModel, SilenceReadsNoGainReductionAndRaisesTheFreezeFlag)
{
    auto m = makeModel();
    // Two seconds of digital silence.
    for (int n = 0; n < 2 * kRate; ++n)
        rootStep (*m, 0.0, 0.0);
    // Meters 0 to 3 and 5 read about 0 dB, and meter 4 reads slightly below 0 but above -0.005 dB;
    // the freeze gate is raised and the second flag is clear.
    for (int k : { 0, 1, 2, 3, 5 })
        EXPECT_NEAR (m->out.meterDb[static_cast<std::size_t> (k)], 0.0, 1e-3) << k;
    EXPECT_LT (m->out.meterDb[4], 0.0);
    EXPECT_GT (m->out.meterDb[4], -0.005);
    EXPECT_EQ (m->out.freezeGate, 1);
    EXPECT_EQ (m->out.secondFlag, 0);
}

TEST (BackHalfModel, AMinuteAtEveryCodecAndParameterExtremeStaysFinite)
{
    struct Settings
    {
        double driveDb, gateDb, density, detail, lowsDb, highsDb, targetDb, ceilingDb, masterDb;
    };
    // Row 0 holds the smaller value of each setting used here, row 1 the larger, and row 2 a mix
    // of the two.
    const Settings extremes[] = {
        { 0.0, -60.0, 0.05, 0.0, -6.0, -6.0, -25.0, -3.0, -20.0 },
        { 35.0, 0.0, 1.05, 1.0, 6.0, 6.0, -10.0, 0.0, 0.0 },
        { 35.0, -60.0, 0.05, 1.0, -6.0, 6.0, -10.0, -3.0, 0.0 },
    };
    // Each codec choice gets a fresh model and programme for its full minute.
    for (const double codec : { 0.0, 1.0, 2.0, 3.0 })
    {
        auto m = makeModel (codec);
        DenseProgramme programme;
        long bad = 0;
        for (long n = 0; n < 60L * kRate; ++n)
        {
            if (n % (20L * kRate) == 0)
            {
                // Settings change only at 20-second boundaries and without reinitialising: the
                // index n/(20 kRate) is 0, 1 and 2 at n = 0, 960000 and 1920000.
                const Settings& s = extremes[static_cast<std::size_t> (n / (20L * kRate))];
                m->P.driveGain.store (dbToGain (s.driveDb));
                m->P.gateThresholdGain.store (dbToGain (s.gateDb));
                m->P.densityFactor.store (s.density);
                m->P.detailFactor.store (s.detail);
                m->P.lowsGain.store (dbToGain (s.lowsDb));
                m->P.highsGain.store (dbToGain (s.highsDb));
                m->P.targetLoudnessGain.store (dbToGain (s.targetDb));
                m->P.ceilingGain.store (dbToGain (s.ceilingDb));
                m->P.masterGain.store (dbToGain (s.masterDb));
            }
            // Alternate programme and silence every five seconds.
            const Stereo x = (n / (5L * kRate)) % 2 == 0 ? programme.next() : Stereo {};
            rootStep (*m, x[0], x[1]);
            // Non-finite samples are counted and checked once per codec, so a single expectation
            // reports the total.
            if (! std::isfinite (m->out.output[0]) || ! std::isfinite (m->out.output[1]))
                ++bad;
        }
        EXPECT_EQ (bad, 0) << codec;
    }
}
