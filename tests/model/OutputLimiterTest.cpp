/*
 * Checks the limiter's two smoothing windows and the gain computer's link level, overshoot and
 * divisor. For both the exact and the fast limiter, it checks that a quiet signal passes as a
 * delayed, scaled copy and that a click raises the divisor before it leaves the look-ahead. The
 * typed fixture calls process() and then advance() once per sample, with the slow gain feedback
 * held at 1.
 */
#include "model/FeedbackValues.h"
#include "model/Numerics.h"
#include "model/stages/OutputLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace tavrin;

namespace
{
// This is the divisor for a level of 1 in the formula 0.518 + 0.4825 * level, checked in the gain
// computer test; quiet signals settle at it.
constexpr double kQuietDivisor = 0.518 + 0.4825;

// Holds the expected shape of one window: its quoted first three taps and centre tap, and the
// tolerance used to compare them.
struct WindowCase
{
    const double* taps;
    std::size_t length;
    double firstTaps[3];
    double centreTap;
    double closeness;
};
} // namespace

TEST (SmoothingWindows, ReproduceTheQuotedTapsAndSumToOne)
{
    const WindowCase cases[] = {
        { kLevelWindow.data(), kLevelWindow.size(), { 1.5775109173966546e-06, 2.8953934255762353e-06, 6.983121074567407e-06 }, 0.02629712213424743, 4.5e-7 },
        { kDivisorWindow.data(), kDivisorWindow.size(), { 1.6351829227607266e-06, 3.111823999029557e-06, 7.70414980128926e-06 }, 0.027334190666062137, 6.5e-6 },
    };
    EXPECT_EQ (kLevelWindow.size(), 107u);
    EXPECT_EQ (kDivisorWindow.size(), 103u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        double sum = 0.0;
        for (std::size_t k = 0; k < c.length; ++k)
        {
            sum += c.taps[k];
            EXPECT_DOUBLE_EQ (c.taps[k], c.taps[c.length - 1 - k]);   // symmetric
        }
        // A unit sum means a steady input of 1 comes out of the window as 1.
        EXPECT_NEAR (sum, 1.0, 1e-14);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR (c.taps[k], c.firstTaps[k], c.closeness);
        // Both lengths are odd, so length / 2 is the exact centre tap (index 53 of 107, 51 of
        // 103).
        EXPECT_NEAR (c.taps[c.length / 2], c.centreTap, c.closeness);
        // Bell-shaped: rising to the centre.
        for (std::size_t k = 0; k < c.length / 2; ++k)
            EXPECT_LT (c.taps[k], c.taps[k + 1]);
    }
}

TEST (LimiterGainComputer, LinkLevelClimbsOnePercentAndTheRiseIsLimited)
{
    LimiterGainComputer g;
    // 10^(10/20) is about 3.162, the amplitude that the level Ld = 10 dB corresponds to.
    const double level = std::pow (10.0, 10.0 / 20.0);   // Ld = 10 dB in both channels
    g.process ({ level, level }, {});
    // Each step moves the link level 1% of the way to Ld = 10: from 0 to 0.1, then 0.1 + 0.01 *
    // (10 - 0.1) = 0.199.
    EXPECT_NEAR (g.linkLevel[0], 0.1, 1e-12);
    EXPECT_NEAR (g.linkLevel[1], 0.1, 1e-12);
    g.process ({ level, level }, {});
    EXPECT_NEAR (g.linkLevel[0], 0.1 + 0.01 * 9.9, 1e-12);

    // The overshoot follower sees a rise of at most 1.185 dB however large the jump.
    for (int n = 0; n < 48000; ++n)
        g.process ({ level, level }, {});
    // After one second of the same jump, the overshoot is positive but within the 1.185 dB rise
    // limit.
    EXPECT_LE (g.overshoot[0], 1.185);
    EXPECT_GT (g.overshoot[0], 0.0);
    // For level 3.162 this is 0.518 + 0.4825 * 3.162, about 2.044.
    EXPECT_NEAR (g.divisor[0], 0.518 + 0.4825 * level, 1e-6);   // q from M = Ld
}

// The stage behaviours hold for the exact and the fast limiter alike.
template <class Limiter>
class OutputLimiterStage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        limiter = std::make_unique<Limiter>();
        limiter->initialize();
        // With the slow gain held at 1, it drops out of the expected output values.
        feedback.limiterSlowGain = 1.0;
    }

    Stereo step (const Stereo& x, double ceiling = 1.0, double master = 1.0)
    {
        // Only the input pair, the ceiling and the master gain vary; the other input fields stay
        // fixed at the values shown.
        const Stereo y = limiter->process ({ x, 1.0, 1.0, ceiling, master, {}, 0.0 }, feedback);
        limiter->advance();
        return y;
    }

    std::unique_ptr<Limiter> limiter;
    FeedbackValues feedback;
};

using Limiters = ::testing::Types<OutputLimiter, BasicOutputLimiter<FastNumerics>>;
TYPED_TEST_SUITE (OutputLimiterStage, Limiters);

TYPED_TEST (OutputLimiterStage, QuietSignalIsTheDelayedClippedPairTimesOutputGains)
{
    const double ceiling = 0.891251, master = 0.5;
    std::vector<Stereo> clipped;
    for (int n = 0; n < 4000; ++n)
    {
        const double s = 0.01 * std::sin (2.0 * M_PI * 440.0 * n / 48000.0);
        const Stereo y = this->step ({ s, -s }, ceiling, master);
        clipped.push_back (this->limiter->clipped);
        // The output is exactly zero until the look-ahead delay has filled.
        if (n < static_cast<int> (TypeParam::kLookAheadSamples))
        {
            EXPECT_EQ (y[0], 0.0);
            continue;
        }
        // By sample 300 the divisor has settled, so the output is the clipped pair from
        // kLookAheadSamples earlier, divided by the quiet divisor and multiplied by 0.977, the
        // ceiling and the master gain.
        if (n > 300)
        {
            EXPECT_NEAR (this->limiter->divisors[0], kQuietDivisor, 1e-12);
            const Stereo& a = clipped[static_cast<std::size_t> (n) - TypeParam::kLookAheadSamples];
            EXPECT_NEAR (y[0], a[0] / kQuietDivisor * 0.977 * ceiling * master, 1e-15);
            EXPECT_NEAR (y[1], a[1] / kQuietDivisor * 0.977 * ceiling * master, 1e-15);
        }
    }
    // A 0.01 sine never sets the peak hold.
    EXPECT_FALSE (this->limiter->holdingPeak);
}

TYPED_TEST (OutputLimiterStage, DivisorRisesBeforeAClickLeavesTheLookAheadAndFallsBack)
{
    for (int n = 0; n < 48000; ++n)   // past the start-up fade
        this->step ({ 0.0, 0.0 });

    constexpr int kLength = 600;
    std::vector<double> clipped (kLength), divisor (kLength), output (kLength);
    for (int n = 0; n < kLength; ++n)
    {
        // The click is a single full-scale sample at n = 10.
        const double x = n == 10 ? 1.0 : 0.0;
        output[static_cast<std::size_t> (n)] = std::abs (this->step ({ x, x })[0]);
        clipped[static_cast<std::size_t> (n)] = std::abs (this->limiter->clipped[0]);
        divisor[static_cast<std::size_t> (n)] = this->limiter->divisors[0];
    }
    // peakAt marks where the click appears after clipping; it reaches the output kLookAheadSamples
    // later.
    const auto peakAt = static_cast<int> (std::max_element (clipped.begin(), clipped.end()) - clipped.begin());
    const int leavesAt = peakAt + static_cast<int> (TypeParam::kLookAheadSamples);
    ASSERT_LT (leavesAt, kLength);

    int firstRise = -1;
    for (int n = 0; n < kLength && firstRise < 0; ++n)
        if (divisor[static_cast<std::size_t> (n)] > kQuietDivisor + 1e-6)
            firstRise = n;
    ASSERT_GE (firstRise, 0);
    // The divisor must start rising more than 20 samples before the click reaches the output.
    EXPECT_LT (firstRise, leavesAt - 20);
    EXPECT_GT (divisor[static_cast<std::size_t> (leavesAt)], 1.2);   // the click is met by the divisor
    EXPECT_NEAR (divisor.back(), kQuietDivisor, 1e-6);                // and it has fallen back
    EXPECT_GT (clipped[static_cast<std::size_t> (peakAt)] * 0.977, 1.0);   // unlimited, it would pass full scale
    // Every output sample stays below full scale even so.
    EXPECT_LT (*std::max_element (output.begin(), output.end()), 1.0);
}
