/*
 * Each test runs a packed or multi-lane form of a DSP block and the one-lane or per-channel form
 * side by side on the same pseudo-random input. Outputs, and internal state where reachable, are
 * compared with memcmp so NaN payloads and zero signs count. Inputs are salted with NaNs,
 * infinities, subnormals and zeros at fixed steps, and states persist across steps, so a
 * difference anywhere in a recursion shows up later. The eight-lane layouts put band k, channel c
 * at lane 2k + c.
 */
#include "model/dsp/AllPassPeakEstimator.h"
#include "model/dsp/Df2Section.h"
#include "model/dsp/LanePair.h"
#include "model/dsp/Lanes.h"
#include "model/dsp/SlidingBellWindow.h"
#include "model/dsp/Tdf2Section.h"
#include "model/dsp/WindowedHistory.h"
#include "model/stages/BandCompensator.h"
#include "model/stages/BandGainComputers.h"
#include "model/stages/OutputLimiter.h"
#include "model/stages/limiter/SlowLevelFollowers.h"
#include "model/stages/sidechain/BandAdaptation.h"
#include "model/stages/sidechain/DriveFeedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// The packed paths must give the per-lane (scalar) results bit for bit.
namespace
{
using namespace tavrin;

// memcmp compares representations, so two NaNs with the same bits match while +0 and -0 do not.
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

struct Lcg
{
    uint32_t s = 99u;
    // The 32-bit state is reinterpreted as signed and divided by 2^31, giving values in [-1, 1).
    double next() { return (double) (int32_t) (s = s * 1664525u + 1013904223u) / 2147483648.0; }
};
} // namespace

TEST (LanePair, ArithmeticMatchesScalarBitForBit)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = { 0.0, -0.0, 1.0, -3.5, 1e-310, 1e308, inf, -inf, std::nan (""), 0.1, 1.0 / 3.0 };
    for (double a : values)
        for (double b : values)
        {
            const LanePair x = LanePair::load (Stereo { a, b }.data());
            // y holds the same values swapped, so lane 0 computes a op b and lane 1 computes b op
            // a in each operation.
            const LanePair y = LanePair::load (Stereo { b, a }.data());
            const Stereo sum = (x + y).toStereo(), difference = (x - y).toStereo(), product = (x * y).toStereo();
            // A scalar times a pair broadcasts the scalar: lane 0 is a*b and lane 1 is a*a.
            const Stereo scaled = (a * y).toStereo();
            EXPECT_TRUE (sameBits (sum[0], a + b) && sameBits (sum[1], b + a));
            EXPECT_TRUE (sameBits (difference[0], a - b) && sameBits (difference[1], b - a));
            EXPECT_TRUE (sameBits (product[0], a * b) && sameBits (product[1], b * a));
            EXPECT_TRUE (sameBits (scaled[0], a * b) && sameBits (scaled[1], a * a));
            EXPECT_TRUE (sameBits (x.first(), a) && sameBits (x.second(), b));

            const Stereo magnitude = LanePair::abs (x).toStereo();
            EXPECT_TRUE (sameBits (magnitude[0], std::fabs (a)) && sameBits (magnitude[1], std::fabs (b)));
            const Stereo larger = LanePair::largerOrReplacingNaN (x, y).toStereo();
            // Reference rule: take the candidate when it is larger or when the current value is
            // NaN; e.g. m = NaN, c = 1 gives 1, while m = 1, c = NaN keeps 1.
            const auto scalarLarger = [] (double m, double c) { return (c > m || std::isnan (m)) ? c : m; };
            EXPECT_TRUE (sameBits (larger[0], scalarLarger (a, b)) && sameBits (larger[1], scalarLarger (b, a)));
            // The packed max keeps the scalar select's answer for signed zeros and NaNs too.
            const Stereo greater = LanePair::greaterOf (x, y).toStereo();
            // The select yields b whenever a > b is false: a = -0, b = +0 gives +0, swapped gives
            // -0, and a NaN on either side gives b.
            EXPECT_TRUE (sameBits (greater[0], a > b ? a : b) && sameBits (greater[1], b > a ? b : a));
            // atLeast with a zero floor is checked against clampTo (a, 0, inf) over the same
            // values, NaN and signed zeros included.
            const double raised = atLeast (Lanes<2>::of ({ a, b }), Lanes<2> (0.0))[0];
            EXPECT_TRUE (sameBits (raised, clampTo (a, 0.0, inf)));
        }
}

// The packed peak estimator against the per-channel one, with a NaN and infinities passing through.
TEST (LanePair, PackedPeakEstimatorMatchesPerChannelBitForBit)
{
    AllPassPeakEstimator<15>::Config config {};
    for (std::size_t i = 0; i < 15; ++i)
    {
        config.coefficient[i] = 0.035 + 0.01 * (double) i;
        config.outputGain[i] = 1.0 + 0.001 * (double) i;
    }
    config.directGain = 1.015;
    AllPassPeakEstimator<15> perChannel, packed;
    Lcg r;
    for (int n = 0; n < 20000; ++n)
    {
        Stereo x { r.next(), 3.0 * r.next() };
        if (n == 5000)
            x = { std::nan (""), std::numeric_limits<double>::infinity() };
        if (n == 5001)
            perChannel.state = packed.state = {};   // leave the NaN behind
        // The default process runs one channel at a time; process<LanePair> runs both channels as
        // one pair.
        const Stereo a = perChannel.process (config, x), b = packed.process<LanePair> (config, x);
        ASSERT_TRUE (sameBits (a[0], b[0]) && sameBits (a[1], b[1])) << "step " << n;
    }
}

TEST (LanePair, StereoCascadesAndWindowSumsMatchScalarBitForBit)
{
    constexpr std::array<Df2Coefficients, 2> df2 { Df2Coefficients::elliptic (0.3, 1.2, -0.5, -1.1),
                                                   Df2Coefficients::butterworthHighPass (0.9, 1.8, -0.82) };
    constexpr std::array<Tdf2Coefficients, 2> tdf2 { Tdf2Coefficients { 0.2, 0.4, 0.2, -0.6, 0.2 },
                                                     Tdf2Coefficients { 1.1, -1.9, 0.85, -1.85, 0.87 } };
    Df2Cascade<2> df2Stereo, df2Lanes;
    Tdf2Cascade<2> tdf2Stereo, tdf2Lanes;
    // One single-section stereo filter against its lane form, using the second TDF2 coefficient
    // set.
    Tdf2Lanes<> singleStereo, singleLanes;
    WindowedHistory<kLevelWindowTaps> history;
    std::vector<double> inputs;
    Lcg random;
    for (int n = 0; n < 5000; ++n)
    {
        const Stereo x { random.next(), random.next() };
        const Stereo a = df2Stereo.process (df2, x);
        const Stereo b = tdf2Stereo.process (tdf2, x);
        const Stereo c = singleStereo.process (tdf2[1], x);
        for (std::size_t lane = 0; lane < 2; ++lane)
        {
            // The lane forms run on separate instances, one lane per call, so their per-lane state
            // must evolve exactly like the stereo form's.
            ASSERT_TRUE (sameBits (a[lane], df2Lanes.processLane (df2, lane, x[lane])));
            ASSERT_TRUE (sameBits (b[lane], tdf2Lanes.processLane (tdf2, lane, x[lane])));
            ASSERT_TRUE (sameBits (c[lane], singleLanes.processLane (tdf2[1], lane, x[lane])));
        }

        // The window sum as first written: four partial sums over k mod 4, the last N mod 4
        // terms in the first, over the N latest inputs, oldest first.
        inputs.push_back (x[0]);
        const double sum = history.process (kLevelWindow, x[0]);
        double partial[4] = {};
        const auto taps = (long) kLevelWindowTaps;
        std::size_t k = 0;
        // Maps tap i to the input i places after the oldest in the window; before the window
        // fills, the leading taps read 0, e.g. with 3 inputs only the last three taps see data.
        auto run = [&] (std::size_t i) {
            const long index = (long) inputs.size() - taps + (long) i;
            return index < 0 ? 0.0 : inputs[(std::size_t) index];
        };
        // Taps are accumulated in groups of four, tap k + j into partial j, in ascending k.
        for (; k + 4 <= kLevelWindowTaps; k += 4)
            for (std::size_t j = 0; j < 4; ++j)
                partial[j] += kLevelWindow[k + j] * run (k + j);
        for (; k < kLevelWindowTaps; ++k)
            partial[0] += kLevelWindow[k] * run (k);
        // Floating-point addition is not associative, so the partials are combined in exactly this
        // pairing to match the window's sum bit for bit.
        ASSERT_TRUE (sameBits (sum, (partial[0] + partial[1]) + (partial[2] + partial[3])));
    }
}

// Two sliding bell windows as one lane pair, over more than one rebuild period and through a NaN.
TEST (LanePair, PackedSlidingBellWindowMatchesTwoWindowsBitForBit)
{
    SlidingBellWindow<kDivisorWindowTaps> left, right;
    SlidingBellWindow<kDivisorWindowTaps, LanePair> both;
    Lcg r;
    for (int n = 0; n < 5 * (int) kDivisorWindowTaps + 17; ++n)
    {
        // The left lane stays at 1 or above except for the NaN at step 150, while the right lane
        // is signed.
        const Stereo x { n == 150 ? std::nan ("") : 1.0 + std::abs (r.next()), 3.0 * r.next() };
        const Stereo packed = both.process (LanePair::of (x)).toStereo();
        const double a = left.process (x[0]), b = right.process (x[1]);
        ASSERT_TRUE (sameBits (a, packed[0]) && sameBits (b, packed[1])) << "step " << n;
    }
}

TEST (LanePair, PackedSlowFollowersMatchPerFollowerBitForBit)
{
    SlowLevelFollowers perFollower, packed;
    Lcg r;
    for (int n = 0; n < 50000; ++n)
    {
        // The third band's peak is scaled by 0.3, so the bands sit at different levels.
        std::array<double, kBands> peaks { std::abs (r.next()), std::abs (r.next()), 0.3 * std::abs (r.next()), std::abs (r.next()) };
        // At offset 7 in every 1000 steps one band's peak is NaN, the band moving on by one each
        // thousand; on the following step all peaks are 0.
        if (n % 1000 == 7)
            peaks[(std::size_t) (n / 1000) % kBands] = std::nan ("");
        if (n % 1000 == 8)
            peaks = { 0.0, 0.0, 0.0, 0.0 };
        const auto a = perFollower.process (peaks);
        const auto b = packed.process<LanePair> (peaks);
        // Both the returned values and the stored followers are compared, so state that diverged
        // without changing the output is still caught.
        for (std::size_t k = 0; k < kSlowLevelFollowers; ++k)
            ASSERT_TRUE (sameBits (a[k], b[k]) && sameBits (perFollower.followers[k], packed.followers[k]))
                << "step " << n << ", follower " << k;
    }
}

TEST (LanePair, PackedDriveFeedbackMatchesPerBandBitForBit)
{
    DriveFeedback perBand, packed;
    std::array<double, kBands> a {}, b {};
    Lcg r;
    for (int n = 0; n < 50000; ++n)
    {
        std::array<double, 8> f {};
        // Eight drive inputs per step, full-scale in even 5000-step blocks and scaled by 0.01 in
        // odd ones.
        for (auto& v : f)
            v = (n / 5000) % 2 == 0 ? r.next() : 0.01 * r.next();
        if (n % 997 == 3)
            f[(std::size_t) n % 8] = std::nan ("");
        // The ramp is 0 for the first 1000 steps, then drawn from 0.1 up to 0.5.
        const double ramp = n < 1000 ? 0.0 : 0.3 + 0.2 * r.next();
        perBand.update (f, ramp, a);
        packed.update<Lanes<kBands>> (f, ramp, b);
        for (std::size_t k = 0; k < kBands; ++k)
            ASSERT_TRUE (sameBits (a[k], b[k]) && sameBits (perBand.own[k], packed.own[k])
                         && sameBits (perBand.others[k], packed.others[k]))
                << "step " << n << ", band " << k;
    }
}

// Band adaptation all bands at once, through overshoots that come and go per band, the freeze
// gate opening and closing, a hold value on both sides of the values and a NaN overshoot.
TEST (LanePair, PackedBandAdaptationMatchesPerBandBitForBit)
{
    BandAdaptation perBand, packed;
    std::array<double, kBands> a {}, aPacked {}, companion {}, companionPacked {};
    Lcg r;
    for (int n = 0; n < 60000; ++n)
    {
        BandAdaptation::Inputs in;
        for (std::size_t k = 0; k < kBands; ++k)
        {
            // Swings of 0, 0.5 and 1.0 rotate every 4000 steps, offset by band index; with four
            // bands over three values at least one band always has swing 0 and so zero overshoot.
            const double swing = ((n / 4000 + (int) k) % 3) * 0.5;
            in.overshootDb[k] = { swing * std::abs (r.next()), swing * r.next() };
            in.slowValue[k] = 3.0 * std::abs (r.next());
            in.flagValue[k] = std::abs (r.next());
        }
        // n % kBands selects the band whose second overshoot value is NaN for that step.
        if (n % 1009 == 5)
            in.overshootDb[(std::size_t) n % kBands][1] = std::nan ("");
        in.occupancy = std::abs (r.next());
        // The gate flag is 0 in every third 7000-step block and 1 otherwise.
        in.gateFlag = (n / 7000) % 3 == 2 ? 0.0 : 1.0;
        perBand.update (in, a, companion);
        packed.update<Lanes<kBands>> (in, aPacked, companionPacked);
        // formHold follows update each step with fixed per-band ramps; spread switches between 0.2
        // and 3.0 every 2500 steps.
        const std::array<double, kBands> ramps { 1.0, 0.8, 0.6, 0.4 };
        const double spread = (n / 2500) % 2 == 0 ? 0.2 : 3.0;
        perBand.formHold (spread, ramps);
        packed.formHold (spread, ramps);
        for (std::size_t k = 0; k < kBands; ++k)
            ASSERT_TRUE (sameBits (a[k], aPacked[k]) && sameBits (companion[k], companionPacked[k])) << "step " << n << ", band " << k;
    }
    EXPECT_GT (a[0] + a[1] + a[2] + a[3], 0.01);   // the values moved
}

// The band gain computers' eight lanes at once against one lane at a time, through feedback that
// swings each band between rising, holding and releasing, with a NaN passing through one band.
TEST (LanePair, EightLaneBandGainComputersMatchOneLaneAtATimeBitForBit)
{
    // The exact one-lane and the fast eight-lane numerics must agree to the bit here, not only
    // approximately.
    BasicBandGainComputers<ExactNumerics> oneLane;
    BasicBandGainComputers<FastNumerics> eightLanes;
    // One feedback set is filled anew each step and fed to both computers.
    FeedbackValues feedback;
    Lcg r;
    for (int n = 0; n < 30000; ++n)
    {
        BandGainInputs in;
        for (std::size_t k = 0; k < kBands; ++k)
        {
            in.bands[k] = { r.next(), r.next() };
            // Swings of 0, 0.4 and 0.8 rotate per band every 3000 steps, moving each band through
            // different excess levels.
            const double swing = ((n / 3000 + (int) k) % 3) * 0.4;
            feedback.bandExcess[k] = swing * std::abs (r.next());
            feedback.channelExcess[k] = { swing * std::abs (r.next()), 0.05 * r.next() };
            feedback.bandAdaptation[k] = 0.01 * std::abs (r.next());
            feedback.bandCompanion[k] = 0.02 * std::abs (r.next());
            feedback.driveFeedback[k] = 1.0 + 0.5 * r.next();
        }
        // The NaN sits in the feedback for step 12345 only, since every field is rewritten on the
        // next step; whatever of it stays in the computers' state is compared from then on.
        if (n == 12345)
            feedback.channelExcess[2][1] = std::nan ("");
        in.occupancy = 0.5 + 0.5 * r.next();
        in.densityBoost = 1.2;
        in.densityFraction = 0.45 + 0.4 * std::abs (r.next());
        in.drive = 2.0;
        oneLane.process (in, feedback);
        eightLanes.process (in, feedback);
        for (std::size_t k = 0; k < kBands; ++k)
            for (std::size_t c = 0; c < kChannels; ++c)
                ASSERT_TRUE (sameBits (oneLane.processed (k)[c], eightLanes.processed (k)[c])
                             && sameBits (oneLane.band (k).detector[c], eightLanes.band (k).detector[c])
                             && sameBits (oneLane.secondFollower (k)[c], eightLanes.secondFollower (k)[c]))
                    << "step " << n << ", band " << k << ", channel " << c;
    }
}

// The estimator step over eight lanes against the per-channel estimator, for the compensators'
// configuration (finite direct gain: the plain-max path) and for direct gains of NaN and 0 (the
// general path), with NaNs and infinities in the input and in the states.
TEST (LanePair, EightLanePeakEstimatorStepMatchesPerChannelBitForBit)
{
    using Config = CompensatorEstimator::Config;
    const double inf = std::numeric_limits<double>::infinity();
    // compensatorConfig from default parameters gives the compensators' configuration; the other
    // two share three coefficients and pair them with a NaN or a zero direct gain.
    const Config compensator = compensatorConfig (CompensatorParams {});
    for (const Config& config : { compensator, Config { { 0.2, 0.3, 0.4 }, { 1.0, -2.0, 0.5 }, std::nan ("") },
                                  Config { { 0.2, 0.3, 0.4 }, { 1.0, 1.0, 1.0 }, 0.0 } })
    {
        std::array<CompensatorEstimator, kBands> perChannel;
        // Three rows of state, eight lanes each, carried across steps and updated by
        // allPassPeakStep.
        std::array<Lanes<8>, 3> states {};
        Lcg r;
        for (int n = 0; n < 6000; ++n)
        {
            Lanes<8> x;
            for (std::size_t j = 0; j < 8; ++j)
                x[j] = 4.0 * r.next();
            if (n % 1000 == 17)
                x[(std::size_t) n % 8] = std::nan ("");
            // % binds tighter than ^, so the lane is n mod 8 with its lowest bit flipped: for n =
            // 400 that is lane 1; n mod 2000 = 400 gives +inf and 1400 gives -inf.
            if (n % 1000 == 400)
                x[(std::size_t) n % 8 ^ 1] = n % 2000 == 400 ? inf : -inf;
            const Lanes<8> peak = allPassPeakStep (config, states, x);
            for (std::size_t k = 0; k < kBands; ++k)
            {
                // Band k's estimator is fed the lane pair 2k, 2k + 1 as its two channels.
                const Stereo expected = perChannel[k].process (config, { x[2 * k], x[2 * k + 1] });
                // The last state row of the packed step is compared with state[2] of the
                // per-channel estimator, lane by lane.
                for (std::size_t c = 0; c < kChannels; ++c)
                    ASSERT_TRUE (sameBits (peak[2 * k + c], expected[c])
                                 && sameBits (states[2][2 * k + c], perChannel[k].state[2][c]))
                        << "direct gain " << config.directGain << ", step " << n << ", lane " << 2 * k + c;
            }
        }
    }
}

// The stereo estimator's step on both channels at once against one channel at a time, for a unit
// and a non-unit direct gain and a zero one (the general path), a NaN and infinities passing through.
TEST (LanePair, StereoPeakEstimatorStepMatchesOneChannelAtATimeBitForBit)
{
    using Estimator = AllPassPeakEstimator<7>;
    Estimator::Config config { { 0.035, 0.05, 0.057, 0.1, 0.2, 0.3, 0.4 }, { 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.007 }, 1.0 };
    for (const double directGain : { 1.0, 1.015, 0.0 })
    {
        config.directGain = directGain;
        Estimator paired, perChannel;
        Lcg r;
        for (int n = 0; n < 5000; ++n)
        {
            Stereo x { 2.0 * r.next(), 2.0 * r.next() };
            if (n == 1017)
                x[1] = std::nan ("");
            if (n == 3400)
                x[0] = std::numeric_limits<double>::infinity();
            // stereoPeakStep advances paired's state itself; process<double> steps each channel
            // alone.
            const Stereo peak = stereoPeakStep<LanePair> (paired, config, x);
            const Stereo expected = perChannel.process<double> (config, x);
            for (std::size_t c = 0; c < kChannels; ++c)
                ASSERT_TRUE (sameBits (peak[c], expected[c]) && sameBits (paired.state[6][c], perChannel.state[6][c]))
                    << "direct gain " << directGain << ", step " << n << ", channel " << c;
        }
    }
}

// The compensators' measurement and band smoothers over eight (four) lanes against one lane at a
// time, through overshoots (pairs with one lane at 1 and one above), changing level terms and band
// factors, and a NaN passing through.
TEST (LanePair, EightLaneBandCompensatorMeasurementMatchesOneLaneAtATimeBitForBit)
{
    // Measurement runs on eight lanes, four bands times two channels, while the band smoothers use
    // four lanes, one per band, with one such set per channel in the band IO.
    CompensatorLane<Lanes<8>> packed;
    std::array<CompensatorLane<double>, 8> perLane;
    CompensatorBand<Lanes<4>> packedBands;
    std::array<CompensatorBand<double>, kBands> perBand;
    const auto estimator = compensatorConfig (CompensatorParams {});
    Lcg r;
    for (int n = 0; n < 30000; ++n)
    {
        CompensatorLaneIO<Lanes<8>> io;
        for (std::size_t j = 0; j < 8; ++j)
        {
            // For steps 0 to 2999 lanes 0 and 4 get level 3, then lanes 1 and 5, and so on,
            // repeating every 12000 steps.
            const double level = j % 4 == (std::size_t) (n / 3000) % 4 ? 3.0 : 0.3;   // one channel of two bands overshoots
            io.conditioned[j] = level * r.next();
            io.scale[j] = 1.0 + 0.1 * (double) (j / 2);
            // The level term's scale cycles through 0, 0.2 and 0.4 every 1000 steps.
            io.levelTerm[j] = ((n / 1000) % 3) * 0.2 * std::abs (r.next());
            io.bandFactor[j] = 0.1 + 0.05 * (double) (j / 2);
        }
        if (n == 12345)
            io.conditioned[5] = std::nan ("");
        const double weight = 0.45 + 0.5 * std::abs (r.next());
        // The flag alternates between 0 and 1 every 700 steps.
        const double flag = (n / 700) % 2;
        std::array<CompensatorLaneIO<double>, 8> one;
        for (std::size_t j = 0; j < 8; ++j)
        {
            // Each per-lane IO takes the packed IO's inputs for its lane, so both sides measure
            // identical values.
            one[j] = { io.conditioned[j], io.scale[j], io.levelTerm[j], io.bandFactor[j] };
            measureCompensatorLane<FastNumerics> (perLane[j], one[j], estimator, weight);
        }
        measureCompensatorLane<FastNumerics> (packed, io, estimator, weight);
        for (std::size_t j = 0; j < 8; ++j)
            ASSERT_TRUE (sameBits (io.peak[j], one[j].peak) && sameBits (io.overshootDb[j], one[j].overshootDb)
                         && sameBits (io.channelTerm[j], one[j].channelTerm) && sameBits (io.excessTerm[j], one[j].excessTerm)
                         && sameBits (io.fast[j], one[j].fast))
                << "step " << n << ", lane " << j;

        CompensatorBandIO<Lanes<4>> bands;
        std::array<CompensatorBandIO<double>, kBands> band;
        for (std::size_t k = 0; k < kBands; ++k)
        {
            for (std::size_t c = 0; c < kChannels; ++c)
            {
                // Transposes lane 2k + c into channel row c, band column k of the packed band IO.
                band[k].excessTerm[c] = bands.excessTerm[c][k] = io.excessTerm[2 * k + c];
                // Memory is 10 where the measured channel term exceeds 2 and 1e-9 otherwise, so it
                // follows the overshoot pattern.
                band[k].memory[c] = bands.memory[c][k] = io.channelTerm[2 * k + c] > 2.0 ? 10.0 : 1e-9;
            }
            smoothCompensatorBand (perBand[k], band[k], flag);
        }
        smoothCompensatorBand (packedBands, bands, flag);
        for (std::size_t k = 0; k < kBands; ++k)
            ASSERT_TRUE (sameBits (bands.excess[k], band[k].excess) && sameBits (bands.slow[k], band[k].slow)
                         && sameBits (bands.flag[k], band[k].flag))
                << "step " << n << ", band " << k;
    }
}
