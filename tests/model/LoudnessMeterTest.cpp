/*
 * Checks the stereo loudness meter, stepped one sample at a time through Q7s_DSP_SystemCore_step,
 * against libebur128 and against fixed expectations. FreshMeter builds a LoudnessMeterState with
 * unit channel weights, and each step returns the momentary and short-term readings after that
 * sample. Readings are compared at every 100 ms boundary once the matching window is full. Other
 * tests cover full-scale calibration, the -infinity start, holding between boundaries, silence,
 * re-initialisation and changed channel weights that take effect after propertiesChanged is set.
 */
#include "model/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace tavrin;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;
// 100 ms at 48 kHz. The tests expect the meter to change its outputs only at multiples of this
// count.
constexpr int kHop = 4800;
// 400 ms × 48000 = 19200 samples, the length of the momentary window.
constexpr int kMomentaryFirst = 19200;   // 1-based sample of the first momentary value
// 3 s × 48000 = 144000 samples, the length of the short-term window.
constexpr int kShortTermFirst = 144000;

struct MeterReading
{
    double momentary;
    double shortTerm;
};

struct FreshMeter
{
    // Both channels get weight 1.0. NewChannelWeightsApplyFromTheNextStep changes them later
    // through the same state.
    FreshMeter() { state->initialize ({ 1.0, 1.0 }); }

    MeterReading step (const Stereo& x)
    {
        MeterReading r {};
        Q7s_DSP_SystemCore_step (*state, x, r.momentary, r.shortTerm);
        return r;
    }

    std::unique_ptr<LoudnessMeterState> state = std::make_unique<LoudnessMeterState>();
};

using Signal = std::function<Stereo (long)>;

// Paul Kellet's pink filter over white noise.
class PinkNoise
{
public:
    explicit PinkNoise (unsigned seed) : rng (seed) {}

    // b[6] is updated only after y is formed, so y uses the white sample from the previous call
    // scaled by 0.115926.
    double next()
    {
        const double w = dist (rng);
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double y = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        return 0.11 * y;
    }

private:
    std::mt19937 rng;
    std::uniform_real_distribution<double> dist { -1.0, 1.0 };
    double b[7] {};
};

// The phase is computed from n each time rather than accumulated, so no rounding drift builds up
// over long runs.
double sine (double freqHz, long n) { return std::sin (2.0 * kPi * freqHz * static_cast<double> (n) / kRate); }

// Runs our meter and libebur128 side by side and compares both outputs at every 100 ms boundary
// once the respective window is full.
void expectMatchesReference (const Signal& signal, long samples, double toleranceLu)
{
    FreshMeter meter;
    ebur128_state* ref = ebur128_init (2, 48000, EBUR128_MODE_M | EBUR128_MODE_S);
    ASSERT_NE (ref, nullptr);

    // Holds one hop of interleaved L, R pairs, the layout ebur128_add_frames_double takes.
    std::vector<double> block (2 * kHop);
    long n = 0;
    int compared = 0;
    while (n < samples)
    {
        // Ends up holding the meter's reading after the hop's last sample, which falls on a
        // boundary.
        MeterReading last {};
        for (int i = 0; i < kHop; ++i, ++n)
        {
            const Stereo x = signal (n);
            block[2 * static_cast<size_t> (i)] = x[0];
            block[2 * static_cast<size_t> (i) + 1] = x[1];
            last = meter.step (x);
        }
        // The reference receives the hop only after the meter has stepped through it, so both have
        // seen the same n samples when they are compared.
        ASSERT_EQ (ebur128_add_frames_double (ref, block.data(), kHop), EBUR128_SUCCESS);

        double refMomentary = 0.0, refShortTerm = 0.0;
        ebur128_loudness_momentary (ref, &refMomentary);
        ebur128_loudness_shortterm (ref, &refShortTerm);
        // n is the number of samples consumed so far. The first momentary comparison happens after
        // the fourth hop, when n = 19200.
        if (n >= kMomentaryFirst)
        {
            EXPECT_NEAR (last.momentary, refMomentary, toleranceLu) << "momentary at sample " << n;
            ++compared;
        }
        if (n >= kShortTermFirst)
            EXPECT_NEAR (last.shortTerm, refShortTerm, toleranceLu) << "short-term at sample " << n;
    }
    ebur128_destroy (&ref);
    // If the signal were shorter than 19200 samples, nothing would be compared and the test would
    // pass with no checks. This catches that.
    EXPECT_GT (compared, 0);
}
} // namespace

TEST (LoudnessMeter, MatchesIndependentReferenceAtEveryBoundary)
{
    struct Case
    {
        const char* name;
        std::function<Signal()> make;
        long samples;
    };

    // Each case builds its Signal through a factory, so every case starts its noise generators
    // from their seeds.
    const std::vector<Case> cases {
        { "1 kHz -12 dBFS both channels", [] { return Signal ([] (long n) { const double v = 0.25 * sine (1000.0, n); return Stereo { v, v }; }); }, 10 * 48000 },
        { "60 Hz left, 8 kHz right", [] { return Signal ([] (long n) { return Stereo { 0.5 * sine (60.0, n), 0.1 * sine (8000.0, n) }; }); }, 6 * 48000 },
        { "pink noise, decorrelated", [] {
              // Different seeds decorrelate the channels. shared_ptr lets the copyable
              // std::function keep and advance the generator state.
              auto l = std::make_shared<PinkNoise> (1u);
              auto r = std::make_shared<PinkNoise> (2u);
              return Signal ([l, r] (long) { return Stereo { l->next(), r->next() }; });
          }, 12 * 48000 },
        { "programme-like: syllables, chord, pauses", [] {
              auto noise = std::make_shared<PinkNoise> (7u);
              return Signal ([noise] (long n) {
                  const double t = static_cast<double> (n) / kRate;
                  // Speech-like bursts: 4 Hz syllables in phrases with pauses, over a slowly
                  // swelling chord.
                  const double syllable = std::pow (std::max (0.0, std::sin (2.0 * kPi * 4.0 * t)), 2.0);
                  // Repeats every 3.7 s: 2.5 s at full level, then 1.2 s at 0.02.
                  const double phrase = std::fmod (t, 3.7) < 2.5 ? 1.0 : 0.02;
                  const double voice = noise->next() * syllable * phrase
                                       * (1.0 + 0.5 * std::sin (2.0 * kPi * 180.0 * t));
                  const double swell = 0.5 + 0.5 * std::sin (2.0 * kPi * 0.13 * t);
                  const double chord = 0.08 * swell * (sine (220.0, n) + sine (277.18, n) + sine (329.63, n));
                  return Stereo { 0.6 * voice + chord, 0.4 * voice + 1.2 * chord };
              });
          }, 20 * 48000 },
        { "level steps on a 500 Hz tone", [] {
              return Signal ([] (long n) {
                  static constexpr double stepsDb[] = { -30.0, -6.0, -40.0, -18.0, 0.0, -24.0 };
                  // Each level lasts 72000 samples, and the index wraps modulo 6 so the sequence
                  // repeats.
                  const long segment = (n / 72000) % 6;   // 1.5 s per level, off the 100 ms grid
                  const double g = std::pow (10.0, stepsDb[segment] / 20.0);
                  const double v = g * sine (500.0, n);
                  return Stereo { v, 0.7 * v };
              });
          }, 18 * 48000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectMatchesReference (c.make(), c.samples, 0.05);
    }
}

TEST (LoudnessMeter, FullScale997HzReadsZeroInBothChannelsAndMinus3InOne)
{
    struct Case
    {
        bool right;
        double expectedLufs;
    };
    // A full-scale sine has mean square 0.5 per channel, so both channels read 0 LUFS. One silent
    // channel halves the power, and 10·log10(0.5) ≈ -3.01.
    for (const Case c : { Case { true, 0.0 }, Case { false, -3.01 } })
    {
        FreshMeter meter;
        MeterReading r {};
        // Runs two hops past the first short-term value, so both windows are full of the tone.
        for (long n = 0; n < kShortTermFirst + 2 * kHop; ++n)
        {
            const double v = sine (997.0, n);
            r = meter.step ({ v, c.right ? v : 0.0 });
        }
        EXPECT_NEAR (r.momentary, c.expectedLufs, 0.005);
        EXPECT_NEAR (r.shortTerm, c.expectedLufs, 0.005);
    }
}

TEST (LoudnessMeter, FirstValuesAppearWhenTheWindowsAreCompleteAndAreHeldBetweenBoundaries)
{
    FreshMeter meter;
    double previousMomentary = -INFINITY;
    double previousShortTerm = -INFINITY;
    // n starts at 1, so it matches the 1-based sample numbering of kMomentaryFirst and
    // kShortTermFirst.
    for (long n = 1; n <= kShortTermFirst + 3 * kHop; ++n)
    {
        const double v = 0.3 * sine (440.0, n) * (1.0 + 0.5 * sine (0.7, n));
        const MeterReading r = meter.step ({ v, v });

        if (n < kMomentaryFirst)
            ASSERT_EQ (r.momentary, -INFINITY) << n;
        if (n == kMomentaryFirst)
            ASSERT_TRUE (std::isfinite (r.momentary));
        if (n < kShortTermFirst)
            ASSERT_EQ (r.shortTerm, -INFINITY) << n;
        if (n == kShortTermFirst)
            ASSERT_TRUE (std::isfinite (r.shortTerm));

        // Off a boundary, the readings must equal the previous step's. On a boundary, the 0.7 Hz
        // modulation guarantees a new momentary value.
        if (n % kHop != 0)
        {
            ASSERT_EQ (r.momentary, previousMomentary) << n;
            ASSERT_EQ (r.shortTerm, previousShortTerm) << n;
        }
        else if (n >= kShortTermFirst)
        {
            EXPECT_NE (r.momentary, previousMomentary) << n;   // the tone's level keeps moving
        }
        previousMomentary = r.momentary;
        previousShortTerm = r.shortTerm;
    }
}

TEST (LoudnessMeter, SilenceReadsMinusInfinityAndReinitialisationStartsOver)
{
    FreshMeter meter;
    MeterReading r {};
    for (long n = 0; n < kShortTermFirst + kHop; ++n)
        r = meter.step ({ 0.0, 0.0 });
    EXPECT_EQ (r.momentary, -INFINITY);
    EXPECT_EQ (r.shortTerm, -INFINITY);

    // After silence, 2 × 19200 samples of tone leave the momentary window holding only tone.
    for (long n = 0; n < 2 * kMomentaryFirst; ++n)
        r = meter.step ({ 0.5 * sine (1000.0, n), 0.0 });
    EXPECT_TRUE (std::isfinite (r.momentary));

    // Re-initialising empties the windows. After 19199 further samples, momentary must still be
    // -infinity, and the 19200th sample gives the first finite value.
    meter.state->initialize ({ 1.0, 1.0 });
    for (long n = 0; n < kMomentaryFirst - 1; ++n)
        r = meter.step ({ 0.5 * sine (1000.0, n), 0.0 });
    EXPECT_EQ (r.momentary, -INFINITY);
    r = meter.step ({ 0.5, 0.0 });
    EXPECT_TRUE (std::isfinite (r.momentary));
}

TEST (LoudnessMeter, NewChannelWeightsApplyFromTheNextStep)
{
    FreshMeter meter;
    MeterReading r {};
    for (long n = 0; n < kMomentaryFirst; ++n)
        r = meter.step ({ 0.5 * sine (1000.0, n), 0.0 });
    const double bothWeighted = r.momentary;

    // Only the left channel carries signal, so doubling its weight doubles the weighted power:
    // +10·log10(2) ≈ 3.01 dB.
    meter.state->channelWeights = { 2.0, 1.0 };
    meter.state->propertiesChanged = true;
    // Runs a full momentary window, so the window holds only samples weighted after the change.
    for (long n = kMomentaryFirst; n < 2 * kMomentaryFirst; ++n)
        r = meter.step ({ 0.5 * sine (1000.0, n), 0.0 });
    EXPECT_NEAR (r.momentary - bothWeighted, 10.0 * std::log10 (2.0), 1e-3);
    // The step clears the flag once it has applied the new weights.
    EXPECT_FALSE (meter.state->propertiesChanged);
}
