/*
 * Drives FourBandCrossover with a unit impulse and records each band's left-channel output,
 * checking that the right channel, fed half the impulse, stays exactly half. dtft evaluates those
 * recorded responses at chosen frequencies. From them the tests check that the bands sum to unit
 * magnitude, meet near -6 dB at the crossover frequencies, and come out the same for reordered
 * settings. Further tests check that frequencies are clamped and the design follows the settings,
 * and that calling initialize again leaves filter states intact.
 */
#include "model/stages/FourBandCrossover.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

using namespace tavrin;

namespace
{
using BandResponses = std::array<std::vector<double>, 4>;

// Impulse responses of the four bands (left channel) of a freshly initialised crossover.
BandResponses impulseResponses (const CrossoverSettings& settings, std::size_t length = 16384)
{
    FourBandCrossover crossover;
    crossover.initialize();
    BandResponses h;
    for (std::size_t n = 0; n < length; ++n)
    {
        const double x = n == 0 ? 1.0 : 0.0;
        crossover.process ({ x, 0.5 * x }, settings);
        for (std::size_t k = 0; k < 4; ++k)
        {
            h[k].push_back (crossover.bands[k][0]);
            // Left and right pass through identical filters, so the right band must be exactly
            // half the left for every sample.
            EXPECT_EQ (crossover.bands[k][1], 0.5 * crossover.bands[k][0]);
        }
    }
    return h;
}

std::complex<double> dtft (const std::vector<double>& h, double frequencyHz)
{
    std::complex<double> sum { 0.0, 0.0 };
    // A direct sum of h[n]·e^(-jwn) with w = 2πf / rate, over the truncated response.
    const double w = test::kTwoPi * frequencyHz / test::kTestRate;
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -w * static_cast<double> (n));
    return sum;
}

double db (std::complex<double> h) { return 20.0 * std::log10 (std::abs (h)); }
} // namespace

TEST (FourBandCrossover, BandsSumToFlatMagnitude)
{
    const auto h = impulseResponses (FourBandCrossover::shippedSettings());
    std::vector<double> total (h[0].size());
    for (std::size_t n = 0; n < total.size(); ++n)
        total[n] = h[0][n] + h[1][n] + h[2][n] + h[3][n];

    // 10 Hz steps below 200 Hz, then 5% steps; 24000 Hz is checked on its own because the 5% steps
    // can skip it.
    for (double f = 0.0; f <= 24000.0; f += f < 200.0 ? 10.0 : f * 0.05)
        ASSERT_NEAR (std::abs (dtft (total, f)), 1.0, 1e-9) << f;
    EXPECT_NEAR (std::abs (dtft (total, 24000.0)), 1.0, 1e-9);
}

TEST (FourBandCrossover, BandsMeetNearMinusSixDecibels)
{
    const auto h = impulseResponses (FourBandCrossover::shippedSettings());
    const double edges[] = { 120.0, 880.0, 5500.0 };
    for (std::size_t k = 0; k < 3; ++k)
    {
        // Both neighbours of each edge sit at about -6.02 dB (0.5 in magnitude), within 0.3 dB.
        EXPECT_NEAR (db (dtft (h[k], edges[k])), -6.02, 0.3) << edges[k];
        EXPECT_NEAR (db (dtft (h[k + 1], edges[k])), -6.02, 0.3) << edges[k];
    }
    // With 12 dB per octave the neighbour still carries a share an octave away.
    EXPECT_NEAR (std::abs (dtft (h[0], 60.0)), 0.8, 0.02);
    EXPECT_NEAR (std::abs (dtft (h[1], 60.0)), 0.2, 0.02);
    // Each band carries most of its own range.
    EXPECT_GT (std::abs (dtft (h[0], 30.0)), 0.9);
    EXPECT_GT (std::abs (dtft (h[1], 320.0)), 0.7);
    EXPECT_GT (std::abs (dtft (h[2], 2200.0)), 0.7);
    EXPECT_GT (std::abs (dtft (h[3], 15000.0)), 0.9);
}

TEST (FourBandCrossover, FrequenciesOutOfOrderGiveTheSameBands)
{
    const CrossoverSettings sorted { { 120.0, 880.0, 5500.0 }, { 2.0, 2.0, 4.0 } };
    // The orders move with their frequencies (5500 keeps order 4), and the responses must match
    // the sorted set exactly, so the pairs are sorted by frequency.
    const CrossoverSettings shuffled { { 5500.0, 120.0, 880.0 }, { 4.0, 2.0, 2.0 } };
    const auto a = impulseResponses (sorted, 2048);
    const auto b = impulseResponses (shuffled, 2048);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ (a[k], b[k]) << k;
}

TEST (FourBandCrossover, LimitsFrequenciesAndDesignsOnlyOnChange)
{
    FourBandCrossover crossover;
    crossover.initialize();
    // 30000 Hz is clamped to 23999 and 0 Hz to 1, and the frequencies come out sorted: 1, 880,
    // 23999.
    crossover.process ({ 0.0, 0.0 }, { { 30000.0, 0.0, 880.0 }, { 2.0, 2.0, 2.0 } });
    EXPECT_EQ (crossover.design().frequenciesHz[0], 1.0);
    EXPECT_EQ (crossover.design().frequenciesHz[1], 880.0);
    EXPECT_EQ (crossover.design().frequenciesHz[2], 23999.0);

    // Called without settings, the crossover redesigns to 120 Hz and 5500 Hz at the ends, using
    // the same design as tuneCrossoverFilterCoefficients at order 2.
    crossover.process ({ 0.0, 0.0 });
    EXPECT_EQ (crossover.design().frequenciesHz[0], 120.0);
    EXPECT_EQ (crossover.design().frequenciesHz[2], 5500.0);
    const auto designed = tuneCrossoverFilterCoefficients (5500.0, 2.0);
    EXPECT_EQ (crossover.design().crossovers[2].lowPass[0].a1, designed.lowPass[0].a1);
}

TEST (FourBandCrossover, ReinitialisationKeepsFilterStates)
{
    // A re-initialised crossover continues from its states: its output equals that of one that
    // was never re-initialised.
    FourBandCrossover a, b;
    a.initialize();
    b.initialize();
    for (int n = 0; n < 500; ++n)
    {
        const Stereo x { std::sin (0.01 * n), std::cos (0.03 * n) };
        a.process (x);
        b.process (x);
    }
    // Calling initialize mid-stream must not clear the filter states: b's bands must match a's
    // exactly afterwards.
    b.initialize();
    for (int n = 500; n < 1000; ++n)
    {
        const Stereo x { std::sin (0.01 * n), std::cos (0.03 * n) };
        a.process (x);
        b.process (x);
        for (std::size_t k = 0; k < 4; ++k)
            ASSERT_EQ (a.bands[k], b.bands[k]);
    }
}
