/*
 * Turns one step's codec-prepared pair into the limited output pair and keeps the values the
 * side-chain reads afterwards. process() band-limits, fades and normalises the pair by the
 * previous step's slow gain, then clips it and band-limits it again into `clipped`. It then
 * derives per-channel divisors: detector, moving maximum, bell-smoothed level floored at 1, gain
 * computer, and bell-smoothed divisor. The output is the pair read from the look-ahead delay,
 * divided by those divisors. advance() must follow process() on each step, because it pushes
 * `clipped` into the delay only after process() has read it.
 */
#include "OutputLimiter.h"

#include "../dsp/NanSafe.h"
#include "../dsp/StereoMath.h"
#include "../NumericsInstance.h"

namespace tavrin
{
namespace
{
// 10th-order elliptic low-pass: flat within 0.1 dB to 19 kHz, 85 dB down above about 19.8 kHz.
constexpr std::array<Df2Coefficients, 5> kBandLimit19kHz {{
    Df2Coefficients::elliptic (1.1132551540481628, -1.4900858219542044, -0.9112760413359738, 1.7377477474556988),
    Df2Coefficients::elliptic (1.4145887686425425, -1.2982835994359772, -0.7873955792893378, 1.8040876141536795),
    Df2Coefficients::elliptic (2.150729067967224, -0.8733397670525995, -0.5219074396481301, 1.90202315610765),
    Df2Coefficients::elliptic (6.323027972986894, -0.19251917136695743, -0.09931871184467085, 1.9867011270810857),
    Df2Coefficients::elliptic (0.0064919447684122075, -1.5757329436355285, -0.9754927091770142, 1.7073677764889048),
}};

// Start-up fade: 1.0 through a 0.2 Hz smoother, never below 0.001.
constexpr OnePoleCoefficients kLowPass0_2Hz { 1.308979804564937e-05, 0.9999738204039087 };
constexpr double kMinFade = 0.001;
// 3.16228 × 0.316228 is about 1, and 1.7782794 is 10^(5/20), which gives +5 dB.
constexpr double kInputGain = 3.16228 * 0.316228 * 1.7782794100389228;   // +5 dB

constexpr double kMinStartupRamp = 0.025;
constexpr double kMinSlowGain = 1e-07;
constexpr double kMinRatio = 0.05;

constexpr double kClippedGain = 1.9;
constexpr double kLevelWindowGain = 1.035142166679344;
constexpr double kMinLevel = 1.0;
constexpr double kLimitingOnset = 1.0;   // det above this is limited
constexpr double kOutputGain = 0.977;

// Both channels through a cascade of the 19 kHz band limit, as many at once as the lane type holds.
template <class Lane, std::size_t N>
Stereo bandLimited19kHz (Df2Cascade<N>& filter, const Stereo& x) noexcept
{
    using Ops = LaneOps<Lane>;
    Stereo y;
    // The loop steps by lane width: one-wide lanes filter each channel alone, while a lane as wide
    // as kChannels filters both in one call.
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
        Ops::store (stepLanes (filter, sectionsIn<Lane, kBandLimit19kHz>, c, Ops::load (&x[c])), &y[c]);
    return y;
}
} // namespace

template <class Numerics>
void BasicOutputLimiter<Numerics>::initialize() noexcept
{
    // Only histories and detector memories are cleared: the band-limit cascades, the fade smoother
    // and the fade keep their states.
    slowLevels.reset();
    clipper.reset();
    detector.reset();
    for (auto& m : movingMaximum)
        m.clear();
    for (auto& h : levelHistory)
        h.clear();
    gainComputer.reset();
    for (auto& h : divisorHistory)
        h.clear();
    lookAhead.fill ({});
}

template <class Numerics>
Stereo BasicOutputLimiter<Numerics>::process (const Inputs& in, FeedbackValues& feedback) noexcept
{
    followerOutputs = slowLevels.template process<typename Numerics::Lane> (in.bandPeaks);

    // Band limit, start-up fade, +5 dB.
    using Lane = typename Numerics::Lane;
    const Stereo bandLimited = bandLimited19kHz<Lane> (bandLimitIn, in.audio);
    // The fade never drops below 0.001, so a smoother output of 1.3e-5 still gives 0.001.
    fade = maxOf (kMinFade, fadeSmoother.process (kLowPass0_2Hz, 1.0));
    faded = scaled (bandLimited, kInputGain * fade);

    // Level normalisation by the slow gain element of the previous step.
    feedback.limiterSlowGain = maxOf (kMinSlowGain, feedback.limiterSlowGain);
    // The floors bound the product. For example, a startup ramp of 0.01 becomes 0.025, a slow gain
    // of 0.5 contributes 2, and a ratio of 0.02 becomes 0.05, which gives 0.025 × 2 × 0.05 =
    // 0.0025.
    const double normalisation = maxOf (kMinStartupRamp, in.startupRamp) * (1.0 / feedback.limiterSlowGain) * 1.0
                                 * maxOf (kMinRatio, in.targetRatio);
    const Stereo normalised = scaled (faded, normalisation);

    // The clipper receives the unfloored target ratio.
    const Stereo u = clipper.process (normalised, in.targetRatio);
    // bandLimitOut keeps its own state, separate from bandLimitIn, although both use the same
    // coefficients.
    clipped = bandLimited19kHz<Lane> (bandLimitOut, scaled (u, kClippedGain));

    // Detector, moving maximum and smoothed level.
    const Stereo det = detector.process (clipped, in.noise);
    Stereo peak {};
    holdingPeak = false;
    for (std::size_t c = 0; c < kChannels; ++c)
    {
        peak[c] = movingMaximum[c].process (det[c]);
        // This is set when any channel's maximum comes from an earlier step and exceeds 1.0.
        holdingPeak = holdingPeak || (! movingMaximum[c].holdsCurrent() && peak[c] > kLimitingOnset);
    }

    using Ops = LaneOps<Lane>;
    constexpr std::size_t width = Ops::kWidth;
    Stereo level {};
    for (std::size_t c = 0; c < kChannels; c += width)
    {
        const Lane smoothed = levelHistory[c / width].process (Ops::load (&peak[c]));
        // Levels are scaled by about 1.035 and raised to at least 1, so smoothed peaks at or below
        // the onset give a level of 1.
        Ops::store (Ops::clampTo (Ops::broadcast (kLevelWindowGain) * smoothed, Ops::broadcast (kMinLevel), Ops::broadcast (kInfinity)), &level[c]);
    }

    // The feedback term comes from the side-chain analysis of the previous step.
    const Stereo q = gainComputer.process (level, feedback.limiterFeedback);
    for (std::size_t c = 0; c < kChannels; c += width)
        Ops::store (divisorHistory[c / width].process (Ops::load (&q[c])), &divisors[c]);

    const Stereo& delayed = lookAhead.read();
    const double outputGain = kOutputGain * in.ceilingGain * in.masterGain;
    Stereo y {};
    for (std::size_t c = 0; c < kChannels; ++c)
        y[c] = delayed[c] / divisors[c] * outputGain;
    return y;
}

template <class Numerics>
void BasicOutputLimiter<Numerics>::advance() noexcept
{
    // This must run after process(), so that the delay read in process() returns a pair clipped on
    // an earlier step.
    lookAhead.push (clipped);
    clipper.advance();
    detector.advance();
}

// Instantiates the limiter for the numerics policy selected by TAVRIN_NUMERICS.
template class BasicOutputLimiter<TAVRIN_NUMERICS>;
} // namespace tavrin
