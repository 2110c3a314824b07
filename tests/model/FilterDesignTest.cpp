/*
 * Checks the filter design functions and small filter states against their analytic responses or
 * against tone measurements. It covers A0 normalisation and the four filter forms (DF2 biquad,
 * TDF2 biquad, one-pole low- and high-pass). It also covers the peaking and shelving designs with
 * their edge cases, the crossover designs for orders 1 to 8 and their limits, and the crossover
 * set-up. The K-weighting response and the all-pass peak estimator close the set. Frequencies
 * passed to designs are in Hz at 48 kHz or normalised to Nyquist (24000 Hz), as each call shows.
 */
#include "model/dsp/AllPassPeakEstimator.h"
#include "model/dsp/CrossoverDesign.h"
#include "model/dsp/FilterResponse.h"
#include "model/dsp/KWeightingFilter.h"
#include "model/dsp/PeakingDesign.h"
#include "model/dsp/PeakingFilter.h"
#include "model/dsp/ShelvingFilter.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavrin;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Log-spaced frequencies from 1 Hz to just below Nyquist.
template <typename Check>
void sweep (Check&& check)
{
    // Multiplies by 1.05 per step, about 207 points from 1 Hz up to 23990 Hz; 23999 Hz is checked
    // separately so the band next to Nyquist is always covered.
    for (double f = 1.0; f < 23990.0; f *= 1.05)
        check (f);
    check (23999.0);
}

Response crossoverResponse (const CrossoverSections& s, double f) { return responseAt (s, f); }
} // namespace

TEST (NormalizedByA0, DividesUnlessA0IsZeroOneInfiniteOrNaN)
{
    // Initialiser order is b0, b1, b2, a0, a1, a2; with a0 = 2 every other coefficient halves,
    // giving 1 through 5.
    const BiquadCoefficients scaled { 2.0, 4.0, 6.0, 2.0, 8.0, 10.0 };
    const auto n = normalizedByA0 (scaled);
    EXPECT_EQ (n.b0, 1.0);
    EXPECT_EQ (n.b1, 2.0);
    EXPECT_EQ (n.b2, 3.0);
    EXPECT_EQ (n.a1, 4.0);
    EXPECT_EQ (n.a2, 5.0);

    // For these a0 values the coefficients come back unchanged: dividing by 1 changes nothing, and
    // 0, infinity and NaN would make the division undefined.
    for (double a0 : { 0.0, 1.0, kInf, -kInf, kNaN })
    {
        const auto kept = normalizedByA0 ({ 2.0, 4.0, 6.0, a0, 8.0, 10.0 });
        EXPECT_EQ (kept.b0, 2.0) << a0;
        EXPECT_EQ (kept.b1, 4.0) << a0;
        EXPECT_EQ (kept.b2, 6.0) << a0;
        EXPECT_EQ (kept.a1, 8.0) << a0;
        EXPECT_EQ (kept.a2, 10.0) << a0;
    }
}

TEST (FilterResponse, MatchesSimulationForEachForm)
{
    // One instance of each form; the simulated gain must match the analytic response.
    const Df2Coefficients butterworthHp = Df2Coefficients::butterworthHighPass (
        0.9907866979404268, 1.981488509144573, -0.9816582826171341); // 100 Hz
    const OnePoleCoefficients smoother { 0.25342728698434797, 0.4931454260313042 }; // 5 kHz
    const OnePoleCoefficients highPass { 0.9967381703212959, 0.9934763406425917 };  // 50 Hz
    // Centre 0.25 and bandwidth 0.1 are fractions of Nyquist, i.e. a 6 dB peak at 6000 Hz that is
    // 2400 Hz wide.
    const Tdf2Coefficients peak = normalizedByA0 (Q7s_DSP_designParamEQ_k (6.0, 0.25, 0.1));

    for (double f : { 40.0, 100.0, 1000.0, 5000.0, 15000.0 })
    {
        Df2State df2;
        // Each form is measured with its own zeroed state and compared with its own response
        // function to within 0.01 dB at five frequencies.
        EXPECT_NEAR (test::measureToneGainDb ([&] (double x) { return df2.process (butterworthHp, x); }, f, 4800),
                     magnitudeDbAt (butterworthHp, f), 0.01) << f;
        OnePoleLowPass lp;
        EXPECT_NEAR (test::measureToneGainDb ([&] (double x) { return lp.process (smoother, x); }, f, 480),
                     toDb (lowPassResponseAt (smoother, f)), 0.01) << f;
        OnePoleHighPass hp;
        EXPECT_NEAR (test::measureToneGainDb ([&] (double x) { return hp.process (highPass, x); }, f, 4800),
                     toDb (highPassResponseAt (highPass, f)), 0.01) << f;
        Tdf2State tdf2;
        EXPECT_NEAR (test::measureToneGainDb ([&] (double x) { return tdf2.process (peak, x); }, f, 4800),
                     magnitudeDbAt (peak, f), 0.01) << f;
    }
}

TEST (PeakingDesign, QuarterDecibelLiftAtThreeKilohertz)
{
    // 0.3 dB at 3000/24000 = 0.125 of Nyquist with a 2500 Hz bandwidth; the design comes back with
    // a0 already 1.
    const auto c = Q7s_DSP_designParamEQ_k (0.3, 3000.0 / 24000.0, 2500.0 / 24000.0);
    EXPECT_EQ (c.a0, 1.0);
    EXPECT_NEAR (magnitudeDbAt (c, 3000.0), 0.3, 1e-9);

    // The band edges, where the lift is half the peak in dB, lie 2500 Hz apart.
    auto crossing = [&] (double lo, double hi) {
        // Bisection on the half-lift level (0.15 dB): whichever endpoint lies on the same side as
        // the starting lo moves to mid, so the bracket keeps the crossing. 200 halvings go far
        // past double precision.
        const bool rising = magnitudeDbAt (c, lo) < 0.15;
        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            ((magnitudeDbAt (c, mid) < 0.15) == rising ? lo : hi) = mid;
        }
        return lo;
    };
    const double lower = crossing (100.0, 3000.0);
    const double upper = crossing (3000.0, 20000.0);
    EXPECT_NEAR (upper - lower, 2500.0, 1.0);
    // Far from the band the response returns to 0 dB.
    EXPECT_NEAR (magnitudeDbAt (c, 20.0), 0.0, 0.001);
    EXPECT_NEAR (magnitudeDbAt (c, 20000.0), 0.0, 0.01);
}

TEST (PeakingDesign, FlatCasesAndShelvesAtTheBandEnds)
{
    const BiquadCoefficients passThrough {};
    // A gain of 1e-17 dB must also give the exact pass-through, with zero feedback and
    // feed-forward terms past b0.
    for (double g : { 0.0, 1e-17 })
    {
        const auto c = Q7s_DSP_designParamEQ_k (g, 0.25, 0.1);
        EXPECT_EQ (c.b0, passThrough.b0);
        EXPECT_EQ (c.b1, 0.0);
        EXPECT_EQ (c.b2, 0.0);
        EXPECT_EQ (c.a1, 0.0);
        EXPECT_EQ (c.a2, 0.0);
    }

    // Centre 0 or Nyquist: a first-order shelf whose gain at that end is the full gain.
    const auto atDc = Q7s_DSP_designParamEQ_k (-6.0, 0.0, 0.05);
    // With centre 0 the design has no b2 term, a first-order section.
    EXPECT_EQ (atDc.b2, 0.0);
    EXPECT_NEAR (magnitudeDbAt (atDc, 0.0), -6.0, 1e-9);
    EXPECT_NEAR (magnitudeDbAt (atDc, 20000.0), 0.0, 0.05);
    const auto atNyquist = Q7s_DSP_designParamEQ_k (4.0, 1.0, 0.05);
    EXPECT_NEAR (magnitudeDbAt (atNyquist, 24000.0), 4.0, 1e-9);
    EXPECT_NEAR (magnitudeDbAt (atNyquist, 100.0), 0.0, 0.05);

    // Centre and bandwidth beyond Nyquist are limited to it.
    const auto limited = Q7s_DSP_designParamEQ_k (4.0, 3.0, 0.05);
    // Centre 3.0 gives the same coefficients as centre 1.0, so the centre is clamped to Nyquist.
    EXPECT_EQ (limited.b1, atNyquist.b1);
    EXPECT_EQ (limited.a1, atNyquist.a1);

    // A cut to -inf gives a notch.
    const auto notch = Q7s_DSP_designParamEQ_k (-kInf, 0.25, 0.05);
    // Minus infinity dB at centre 0.25 puts a notch deeper than -100 dB at 6000 Hz.
    EXPECT_LT (magnitudeDbAt (notch, 6000.0), -100.0);
}

TEST (PeakingEqState, DesignsOnFirstCallAndRedesignsOnlyOnChange)
{
    PeakingEqState eq;
    eq.initialize (100.0);
    // Right after initialize no design has run yet: b1 is still 0.
    EXPECT_EQ (eq.coefficients().b1, 0.0);

    // Arguments after the sample are centre Hz, gain dB and bandwidth Hz, normalised by 24000 for
    // the design (line below). With zeroed state the first output of a unit input is b0 times that
    // input, so the left channel gives b0 and the right gives -b0.
    const Stereo y = eq.process ({ 1.0, -1.0 }, 250.0, -1.0, 100.0);
    const auto expected = Q7s_DSP_designParamEQ_k (-1.0, 250.0 / 24000.0, 100.0 / 24000.0);
    EXPECT_EQ (eq.coefficients().b0, expected.b0);
    EXPECT_EQ (eq.coefficients().a2, expected.a2);
    EXPECT_EQ (y[0], expected.b0);
    EXPECT_EQ (y[1], -expected.b0);

    // The measured response is the designed one: -1 dB at the centre.
    const double gainDb = test::measureToneGainDb (
        [&] (double x) { return eq.process ({ x, x }, 250.0, -1.0, 100.0)[0]; }, 250.0, 48000, 1.0);
    EXPECT_NEAR (gainDb, -1.0, 0.005);

    // New centre and bandwidth must lead to a new design, checked through a1.
    eq.process ({ 0.0, 0.0 }, 4500.0, -1.0, 2000.0);
    const auto second = Q7s_DSP_designParamEQ_k (-1.0, 4500.0 / 24000.0, 2000.0 / 24000.0);
    EXPECT_EQ (eq.coefficients().a1, second.a1);
}

TEST (ShelvingDesign, ZeroGainReturnsBEqualToAForBothTypes)
{
    // Includes slope 0 and type values other than kLowShelf; with 0 dB gain every combination must
    // give b equal to a, a response of exactly 1.
    for (int type : { 0, kLowShelf, 2 })
        for (double corner : { 35.0, 1000.0, 15000.0 })
            for (double slope : { 0.0, 0.5, 1.65 })
            {
                const auto c = Q7s_shelvingFilter_designFilter (0.0, slope, corner, 48000.0, type);
                EXPECT_EQ (c.a0, 1.0);
                EXPECT_DOUBLE_EQ (c.b0, 1.0) << type << ' ' << corner << ' ' << slope;
                EXPECT_DOUBLE_EQ (c.b1, c.a1) << type << ' ' << corner << ' ' << slope;
                EXPECT_DOUBLE_EQ (c.b2, c.a2) << type << ' ' << corner << ' ' << slope;
            }
}

TEST (ShelvingDesign, ShelfGainsSitAtTheRightEnd)
{
    // A +6 dB low shelf at 200 Hz: full gain at DC, half the dB gain (3 dB) at the corner, 0 dB at
    // Nyquist; type 0 mirrors this as a high shelf.
    const auto low = Q7s_shelvingFilter_designFilter (6.0, 1.0, 200.0, 48000.0, kLowShelf);
    EXPECT_NEAR (magnitudeDbAt (low, 0.0), 6.0, 1e-9);
    EXPECT_NEAR (magnitudeDbAt (low, 200.0), 3.0, 1e-6);
    EXPECT_NEAR (magnitudeDbAt (low, 24000.0), 0.0, 1e-9);

    const auto high = Q7s_shelvingFilter_designFilter (-6.0, 1.0, 5000.0, 48000.0, 0);
    EXPECT_NEAR (magnitudeDbAt (high, 0.0), 0.0, 1e-9);
    EXPECT_NEAR (magnitudeDbAt (high, 5000.0), -3.0, 1e-6);
    EXPECT_NEAR (magnitudeDbAt (high, 24000.0), -6.0, 1e-9);

    // Corner above Nyquist is limited to it; slope 0 stays finite.
    const auto limited = Q7s_shelvingFilter_designFilter (6.0, 0.0, 30000.0, 48000.0, kLowShelf);
    // A 30000 Hz corner is above 24000 Hz Nyquist, and a slope of 0 is also passed; all
    // coefficients must still be finite.
    EXPECT_TRUE (std::isfinite (limited.b0) && std::isfinite (limited.a1) && std::isfinite (limited.a2));
}

TEST (ShelvingFilter, RedesignsOnlyWhenASettingChanges)
{
    ShelvingFilter shelf;
    // Arguments are gain dB, slope, corner Hz and type; at 0 dB the first processed sample comes
    // through within 1e-15.
    shelf.initialize (0.0, 1.65, 35.0, 0);
    const Stereo x { 0.25, -0.5 };
    const Stereo y = shelf.process (x, 0.0, 1.65, 35.0);
    EXPECT_NEAR (y[0], x[0], 1e-15);
    EXPECT_NEAR (y[1], x[1], 1e-15);

    // Changing gain and corner redesigns at 48 kHz; a -6 dB high shelf reaches -6 dB at Nyquist.
    shelf.process (x, -6.0, 1.65, 8000.0);
    const auto expected = Q7s_shelvingFilter_designFilter (-6.0, 1.65, 8000.0, 48000.0, 0);
    EXPECT_EQ (shelf.coefficients().b1, expected.b1);
    EXPECT_NEAR (magnitudeDbAt (shelf.coefficients(), 24000.0), -6.0, 1e-9);
}

TEST (CrossoverDesign, OrderTwoHalvesMeetAtMinusSixAndFormAnAllPass)
{
    for (double fc : { 100.0, 120.0, 880.0, 5500.0, 18000.0 })
    {
        // Order 2 gives polarity -1: each half is 0.5 (-6.0206 dB) at the cutoff, and low minus
        // high has unit magnitude at every swept frequency.
        const auto c = tuneCrossoverFilterCoefficients (fc, 2.0, 48000.0);
        EXPECT_EQ (c.polarity, -1.0);
        EXPECT_NEAR (toDb (crossoverResponse (c.lowPass, fc)), -6.0206, 1e-3) << fc;
        EXPECT_NEAR (toDb (crossoverResponse (c.highPass, fc)), -6.0206, 1e-3) << fc;
        sweep ([&] (double f) {
            const Response sum = crossoverResponse (c.lowPass, f) + c.polarity * crossoverResponse (c.highPass, f);
            ASSERT_NEAR (std::abs (sum), 1.0, 1e-9) << fc << " at " << f;
        });
        // Unused sections pass through.
        for (int s = 1; s < kCrossoverSections; ++s)
        {
            EXPECT_EQ (c.lowPass[s].b0, 1.0);
            EXPECT_EQ (c.lowPass[s].a1, 0.0);
            EXPECT_EQ (c.highPass[s].b1, 0.0);
        }
    }

    // The closed form for order 2.
    const double K = std::tan (M_PI * 1000.0 / 48000.0);
    // The expected section is the square of a one-pole section, numerator K/(1+K) and denominator
    // 1 + q z^-1, hence a1 = 2q and a2 = q². At 1000 Hz, K ≈ 0.0655 and b0 ≈ 0.0615² ≈ 0.00378.
    const double q = (K - 1.0) / (K + 1.0);
    const auto c = tuneCrossoverFilterCoefficients (1000.0, 2.0, 48000.0);
    EXPECT_NEAR (c.lowPass[0].b0, (K / (1 + K)) * (K / (1 + K)), 1e-15);
    EXPECT_NEAR (c.highPass[0].b1, -2.0 / ((1 + K) * (1 + K)), 1e-15);
    EXPECT_NEAR (c.lowPass[0].a1, 2.0 * q, 1e-15);
    EXPECT_NEAR (c.lowPass[0].a2, q * q, 1e-15);
}

TEST (CrossoverDesign, OtherOrdersFollowTheirRule)
{
    struct Case
    {
        double order;
        double halfDbAtCutoff; // level of each half at the cutoff
        double polarity;
        bool allPass;
    };
    // Odd orders meet at -3.0103 dB and even ones at -6.0206 dB; polarity is -1 only for order 6
    // here. The all-pass sum is not checked for order 5.
    const Case cases[] = {
        { 1.0, -3.0103, 1.0, true },  { 3.0, -3.0103, 1.0, true },   { 4.0, -6.0206, 1.0, true },
        { 6.0, -6.0206, -1.0, true }, { 8.0, -6.0206, 1.0, true },   { 7.0, -3.0103, 1.0, true },
        { 5.0, -3.0103, 1.0, false },
    };
    for (const auto& k : cases)
    {
        const auto c = tuneCrossoverFilterCoefficients (1000.0, k.order, 48000.0);
        EXPECT_EQ (c.polarity, k.polarity) << k.order;
        EXPECT_NEAR (toDb (crossoverResponse (c.lowPass, 1000.0)), k.halfDbAtCutoff, 1e-3) << k.order;
        EXPECT_NEAR (toDb (crossoverResponse (c.highPass, 1000.0)), k.halfDbAtCutoff, 1e-3) << k.order;
        // Slope: an octave above/below the cutoff, the far half is down by about 6 dB per order.
        EXPECT_LT (toDb (crossoverResponse (c.lowPass, 8000.0)), -5.5 * k.order * 3.0 + 3.0) << k.order;
        if (k.allPass)
            sweep ([&] (double f) {
                const Response sum = crossoverResponse (c.lowPass, f) + c.polarity * crossoverResponse (c.highPass, f);
                ASSERT_NEAR (std::abs (sum), 1.0, 1e-8) << k.order << " at " << f;
            });
    }
}

TEST (CrossoverDesign, LimitsCutoffAndOrder)
{
    const auto atNyquist = tuneCrossoverFilterCoefficients (24000.0, 2.0, 48000.0);
    const auto above = tuneCrossoverFilterCoefficients (30000.0, 2.0, 48000.0);
    const auto expected = tuneCrossoverFilterCoefficients (23999.0, 2.0, 48000.0);
    // Cutoffs at or above Nyquist are designed as 23999 Hz.
    EXPECT_EQ (atNyquist.lowPass[0].a1, expected.lowPass[0].a1);
    EXPECT_EQ (above.lowPass[0].b0, expected.lowPass[0].b0);

    const auto order1 = tuneCrossoverFilterCoefficients (500.0, 1.0, 48000.0);
    for (double odd : { 0.0, -3.0, kNaN })
        EXPECT_EQ (tuneCrossoverFilterCoefficients (500.0, odd, 48000.0).lowPass[0].a1, order1.lowPass[0].a1) << odd;
    const auto order8 = tuneCrossoverFilterCoefficients (500.0, 8.0, 48000.0);
    EXPECT_EQ (tuneCrossoverFilterCoefficients (500.0, 20.0, 48000.0).lowPass[3].a1, order8.lowPass[3].a1);

    // A NaN cutoff is not clamped: it propagates into the coefficients.
    EXPECT_TRUE (std::isnan (tuneCrossoverFilterCoefficients (kNaN, 2.0, 48000.0).lowPass[0].b0));
}

TEST (FourBandCrossoverFilterSetup, DesignsEachCrossoverFromItsSlot)
{
    FourBandCrossoverFilter filter;
    filter.crossovers[0].lowPass[3].b0 = 7.0; // stale section, reset by the set-up
    // Designs each of the three crossovers from frequenciesHz at order 2 and 48 kHz, and resets
    // unused sections to pass-through, overwriting the planted 7.0.
    FourBandCrossoverFilter_setupIm (filter);
    for (std::size_t k = 0; k < 3; ++k)
    {
        const auto expected = tuneCrossoverFilterCoefficients (filter.frequenciesHz[k], 2.0, 48000.0);
        EXPECT_EQ (filter.crossovers[k].lowPass[0].a1, expected.lowPass[0].a1);
        EXPECT_EQ (filter.crossovers[k].highPass[0].b0, expected.highPass[0].b0);
        EXPECT_EQ (filter.crossovers[k].polarity, -1.0);
    }
    EXPECT_EQ (filter.crossovers[0].lowPass[3].b0, 1.0);
}

TEST (KWeighting, LoudnessMeterResponse)
{
    WeightingFilterState k;
    k.initialize();
    // The 1 kHz gain that the -0.691 of BS.1770 compensates, and the +4 dB shelf at the top.
    EXPECT_NEAR (magnitudeDbAt (k.sections, 997.0), 0.691, 0.005);
    EXPECT_NEAR (magnitudeDbAt (k.sections, 20000.0), 4.0, 0.1);
    EXPECT_LT (magnitudeDbAt (k.sections, 20.0), -10.0);

    for (double f : { 50.0, 997.0, 10000.0 })
    {
        const double measured = test::measureToneGainDb (
            [&] (double x) { return Q7s_DSP_WeightingFilter1 (k, { x, -x })[0]; }, f, 9600);
        EXPECT_NEAR (measured, magnitudeDbAt (k.sections, f), 0.01) << f;
    }
}

TEST (AllPassPeakEstimator, NeverBelowScaledInputAndCatchesInterSamplePeaks)
{
    const CompensatorParams params;
    CompensatorEstimator estimator;
    // The estimator must start from the reset of its state with these parameters before
    // processing.
    resetCompensator (estimator, params);

    // A quarter-rate tone sampled 45 degrees off its crests: every sample is 0.707 while the
    // waveform peaks at 1.
    double largest = 0.0;
    for (int n = 0; n < 400; ++n)
    {
        const double x = std::sin (M_PI / 2.0 * n + M_PI / 4.0);
        const Stereo peak = Q7s_DSP_uxOvrSamp_Compensator (estimator, params, { x, -0.5 * x });
        // Every estimate is at least 1.015 times the sample magnitude, per channel; the right
        // channel runs at half the left's level.
        ASSERT_GE (peak[0], 1.015 * std::fabs (x));
        ASSERT_GE (peak[1], 1.015 * std::fabs (0.5 * x));
        // The first 101 samples are left out so the estimator can settle before the largest
        // estimate is taken.
        if (n > 100)
            largest = std::max (largest, peak[0]);
    }
    EXPECT_GT (largest, 0.85);
    EXPECT_LE (largest, 1.015);

    // Coefficients are limited to their bounds.
    CompensatorParams wild;
    wild.coefficient = 5.0;
    wild.lowerLimit3 = 0.3;
    wild.upperLimit3 = 0.4;
    const auto cfg = compensatorConfig (wild);
    // A coefficient of 5.0 is clamped to 0.999999999 in slot 0 and to upperLimit3 (0.4) in slot 2;
    // -1.0 is clamped to lowerLimit3 (0.3) in slot 2.
    EXPECT_EQ (cfg.coefficient[0], 0.999999999);
    EXPECT_EQ (cfg.coefficient[2], 0.4);
    wild.coefficient = -1.0;
    EXPECT_EQ (compensatorConfig (wild).coefficient[2], 0.3);
}

TEST (AllPassPeakEstimator, NaNRunningMaximumIsReplaced)
{
    AllPassPeakEstimator<2>::Config cfg { { 0.2, 0.2 }, { 1.0, 1.0 }, kNaN };
    AllPassPeakEstimator<2> e;
    // The config is two coefficients, two further per-section values and a NaN last field; the
    // estimate must still be a number.
    const Stereo peak = e.process (cfg, { 0.5, 0.5 });
    EXPECT_FALSE (std::isnan (peak[0]));
    EXPECT_NEAR (peak[0], 0.2 * 0.5, 1e-15); // first all-pass output: k*x
}
