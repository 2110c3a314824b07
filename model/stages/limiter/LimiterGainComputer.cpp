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
double atLeast (double a, double b) noexcept { return a + maxOf (0.0, b - a); }
} // namespace

template <class Numerics>
Stereo BasicLimiterGainComputer<Numerics>::process (const Stereo& level, const Stereo& feedbackTerm) noexcept
{
    for (int c = 0; c < kChannels; ++c)
        levelDb[c] = level[c] == 1.0 ? 0.0 : 20.0 * Numerics::log10 (level[c]);   // log10(1) is exactly 0
    const double loudest = clampTo (maxOf (levelDb[0], levelDb[1]), kMinLinkTarget, kInfinity);

    for (std::size_t c = 0; c < kChannels; ++c)
    {
        const double ls = linkLevel[c];

        const double rise = clampTo (levelDb[c] - ls, 0.0, kMaxRiseDb);
        const double q = overshoot[c].process (kOvershootRates, riseSmoother.lane[c].process (kLowPass3_5Hz, rise));

        // Ripple of the previous link level.
        const double band = rippleBandPass.processLane (kRippleBandPass, c, kRippleGain * rippleLowPass.processLane (kRippleLowPass, c, ls));
        const double ripple = clampTo (std::abs (band), 0.0, kMaxRipple);
        const double v = maxOf (ripple, maxOf (rippleSmoother3Hz.lane[c].process (kLowPass3Hz, ripple),
                                               rippleSmoother1_5Hz.lane[c].process (kLowPass1_5Hz, ripple)));
        const double releaseShare = clampTo (1.0 - v, kMinReleaseShare, 1.0);

        const double target = loudest - ls > kLinkJumpDb ? loudest : 0.0;
        const double delta = target - ls;
        const double held = q > kOvershootHeld ? kHeldReleaseScale : 1.0;
        const double rate = delta > kLinkRiseThresholdDb ? kLinkRiseRate : clampTo (held * releaseShare * 1.0, 0.0, kMaxReleaseRate) * 1.0;
        linkLevel[c] = ls + rate * delta;

        input[c] = levelDb[c] + feedbackTerm[c];
        const double smoothed = inputSmoother250Hz.lane[c].process (kLowPass250Hz, input[c]);
        maximum[c] = atLeast (atLeast (input[c], smoothed), linkLevel[c]);

        const double exponent = maxOf (0.0, maximum[c]) / 20.0;
        const double gain = exponent == 0.0 ? 1.0 : Numerics::exp10 (exponent);   // 10^0 is exactly 1
        divisor[c] = kDivisorBase + kDivisorGain * gain;
    }
    return divisor;
}

template <class Numerics>
void BasicLimiterGainComputer<Numerics>::reset() noexcept
{
    linkLevel = {};
    for (auto& q : overshoot)
        q.reset();
}
template struct BasicLimiterGainComputer<TAVRIN_NUMERICS>;
} // namespace tavrin
