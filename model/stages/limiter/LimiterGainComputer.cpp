/*
 * Per sample, turns each channel's level into decibels, moves a per-channel link level towards the
 * louder channel, and returns divisor = 0.518 + 0.4825 * 10^(max(0, M)/20), M being the largest of
 * level plus feedback, its 250 Hz smoothing and the link level. The link level's release slows
 * with its own ripple and drops to a tenth while the overshoot follower exceeds 0.9999. reset()
 * clears only link levels and overshoot.
 */
#include "LimiterGainComputer.h"

#include "../../dsp/NanSafe.h"
#include "../../NumericsInstance.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr double kMaxRiseDb = 1.185;
constexpr OnePoleCoefficients kLowPass3_5Hz { 0.0002290220052370726, 0.9995419559895259 };
constexpr AttackReleaseRates kOvershootRates { 1.0, 0.000005 };

// Ripple measure of the link level: a 10th-order elliptic low-pass at about 4 kHz, a gain of
// 30, then three sections passing about 5 to 150 Hz.
constexpr std::array<Df2Coefficients, 5> kRippleLowPass {{
    Df2Coefficients::elliptic (0.7011805687798216, 1.6888326088488221, -0.9306505677833241, -1.5780990107273116),
    Df2Coefficients::elliptic (0.5813224142882534, 1.6756582454562294, -0.8602045274744616, -1.4463718326143769),
    Df2Coefficients::elliptic (0.3708865053139557, 1.664784349541823, -0.769720868583333, -1.0086869427312202),
    Df2Coefficients::elliptic (0.2706264652349722, 1.6574216234556092, -0.6969561115683731, 0.8506022320375286),
    Df2Coefficients::elliptic (0.00484059249938207, 1.708405315619517, -0.9794362558107245, -1.6205255273946328),
}};
constexpr double kRippleGain = 30.0;
constexpr std::array<Df2Coefficients, 3> kRippleBandPass {{
    Df2Coefficients::elliptic (17.510825889835424, 1.998449956716741, -0.9984514480270452, -1.9999999964348079),
    Df2Coefficients::elliptic (0.050853130567499585, 1.9998196233002195, -0.9998200568534412, -1.9999999796341221),
    Df2Coefficients::elliptic (9.506002944922905e-05, 1.9722337291952663, -0.972613969313063, 2.0),
}};
constexpr double kMaxRipple = 0.98;
constexpr OnePoleCoefficients kLowPass3Hz { 0.00019631099779788275, 0.9996073780044044 };
constexpr OnePoleCoefficients kLowPass1_5Hz { 9.816513340062692e-05, 0.9998036697331988 };
constexpr double kMinReleaseShare = 0.25;

constexpr double kMinLinkTarget = 1e-15;
constexpr double kLinkJumpDb = 0.3;
constexpr double kLinkRiseThresholdDb = 0.1;
constexpr double kLinkRiseRate = clampTo (0.01 * 1.0, 0.0, 1.0);
constexpr double kOvershootHeld = 0.9999;
constexpr double kHeldReleaseScale = 0.1;
constexpr double kMaxReleaseRate = 0.8;

constexpr OnePoleCoefficients kLowPass250Hz { 0.016100455534600336, 0.9677990889307994 };

constexpr double kDivisorBase = 0.518;
constexpr double kDivisorGain = 0.4825;

// a + max(0, b - a): the larger operand, a NaN in b passed over.
template <class Lane>
Lane atLeast (Lane a, Lane b) noexcept
{
    using Ops = LaneOps<Lane>;
    return a + Ops::larger (Ops::broadcast (0.0), b - a);
}

// 10^x, exactly 1 for x = 0, one lane at a time.
template <class Numerics>
double exp10Lanes (double x) noexcept
{
    return x == 0.0 ? 1.0 : Numerics::exp10 (x);
}

// Both lanes at once: the fast exponential of 0 is exactly 1 already.
template <class Numerics>
LanePair exp10Lanes (LanePair x) noexcept
{
    return Numerics::exp10 (x);
}
} // namespace

template <class Numerics>
Stereo BasicLimiterGainComputer<Numerics>::process (const Stereo& level, const Stereo& feedbackTerm) noexcept
{
    using Lane = typename Numerics::Lane;
    using Ops = LaneOps<Lane>;
    const auto c = [] (double v) { return Ops::broadcast (v); };

    for (std::size_t ch = 0; ch < kChannels; ch += Ops::kWidth)
        Ops::store (c (20.0) * Numerics::log10 (Ops::load (&level[ch])), &levelDb[ch]);   // log10(1) is exactly 0
    // Both channels chase the same target: the louder dB level, clamped to at least 1e-15.
    const Lane loudest = c (clampTo (maxOf (levelDb[0], levelDb[1]), kMinLinkTarget, kInfinity));

    for (std::size_t ch = 0; ch < kChannels; ch += Ops::kWidth)
    {
        const Lane ls = Ops::load (&linkLevel[ch]);
        const Lane ld = Ops::load (&levelDb[ch]);

        // Only rises count, capped at 1.185 dB per step; a fall gives 0.
        const Lane rise = Ops::clampTo (ld - ls, c (0.0), c (kMaxRiseDb));
        const Lane q = attackReleaseStep (kOvershootRates, Ops::load (&overshoot[ch]),
                                          riseSmoother.template lowPass<Lane> (sectionsIn<Lane, kLowPass3_5Hz>, ch, rise));
        Ops::store (q, &overshoot[ch]);

        // Ripple of the previous link level.
        const Lane lowPassed = stepLanes (rippleLowPass, sectionsIn<Lane, kRippleLowPass>, ch, ls);
        // The low-passed link level is scaled by 30 before the band-pass, and the ripple magnitude
        // is capped at 0.98.
        const Lane band = stepLanes (rippleBandPass, sectionsIn<Lane, kRippleBandPass>, ch, kRippleGain * lowPassed);
        const Lane ripple = Ops::clampTo (Ops::abs (band), c (0.0), c (kMaxRipple));
        // Taking the largest of the instant ripple and its 3 Hz and 1.5 Hz smoothings keeps ripple
        // in effect for a while after it stops.
        const Lane v = Ops::larger (ripple, Ops::larger (rippleSmoother3Hz.template lowPass<Lane> (sectionsIn<Lane, kLowPass3Hz>, ch, ripple),
                                                         rippleSmoother1_5Hz.template lowPass<Lane> (sectionsIn<Lane, kLowPass1_5Hz>, ch, ripple)));
        // releaseShare stays in [0.25, 1]: ripple 0.98 gives 0.25, not 0.02.
        const Lane releaseShare = Ops::clampTo (c (1.0) - v, c (kMinReleaseShare), c (1.0));

        // The target is the loudest level only when it lies more than 0.3 dB above the link level;
        // otherwise 0, so the link level falls.
        const Lane target = Ops::whereGreater (loudest - ls, c (kLinkJumpDb), loudest, c (0.0));
        const Lane delta = target - ls;
        const Lane held = Ops::whereGreater (q, c (kOvershootHeld), c (kHeldReleaseScale), c (1.0));
        // Example: loudest 6, link 2 gives delta 4 > 0.1, rate 0.01, link 2.04. Loudest 2.2 gives
        // target 0 and delta -2; with no ripple and overshoot not above 0.9999, rate is capped at
        // 0.8 and link becomes 0.4.
        const Lane rate = Ops::whereGreater (delta, c (kLinkRiseThresholdDb), c (kLinkRiseRate),
                                             Ops::clampTo (held * releaseShare, c (0.0), c (kMaxReleaseRate)));
        const Lane link = ls + rate * delta;
        Ops::store (link, &linkLevel[ch]);

        const Lane in = ld + Ops::load (&feedbackTerm[ch]);
        Ops::store (in, &input[ch]);
        const Lane smoothed = inputSmoother250Hz.template lowPass<Lane> (sectionsIn<Lane, kLowPass250Hz>, ch, in);
        // M is at least the link level and the larger of in and its 250 Hz smoothing.
        const Lane m = atLeast (atLeast (in, smoothed), link);
        Ops::store (m, &maximum[ch]);

        // Negative M counts as 0, so divisor is at least 0.518 + 0.4825 = 1.0005; M = 20 dB gives
        // about 0.518 + 4.825 = 5.343.
        const Lane exponent = Ops::larger (c (0.0), m) / c (20.0);
        Ops::store (c (kDivisorBase) + c (kDivisorGain) * exp10Lanes<Numerics> (exponent), &divisor[ch]);
    }
    return divisor;
}

template <class Numerics>
void BasicLimiterGainComputer<Numerics>::reset() noexcept
{
    linkLevel = {};
    overshoot = {};
}
// Only the policy named by TAVRIN_NUMERICS is instantiated here.
template struct BasicLimiterGainComputer<TAVRIN_NUMERICS>;
} // namespace tavrin
