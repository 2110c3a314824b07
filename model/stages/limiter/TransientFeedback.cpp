/*
 * Handles each channel on its own, or both at once for LanePair. The level input passes through a
 * five-section high-pass and is averaged by a one-pole low-pass. When 0.9 times the high-passed
 * value exceeds that average by more than 7, an indicator fires and drives the follower F. The
 * returned term equals the given maximum while F is above 0.84, and 0 otherwise. Follower and
 * filter states carry over between calls.
 */
#include "TransientFeedback.h"

#include "../../dsp/NanSafe.h"

namespace tavrin
{
namespace
{
// 10th-order elliptic high-pass: flat above 7.5 kHz, at least 80 dB down below 5 kHz.
constexpr std::array<Df2Coefficients, 5> kHighPass7500Hz {{
    Df2Coefficients::elliptic (0.9903473248096617, 1.0322911891347668, -0.7898860788544855, -1.5138969653853278),
    Df2Coefficients::elliptic (1.1052677798679171, 0.8207294941324019, -0.5827291354163066, -1.6447174975173682),
    Df2Coefficients::elliptic (1.3864211323372433, 0.5193302760867682, -0.3008581328849924, -1.8266830152669158),
    Df2Coefficients::elliptic (3.6603168922929745, 0.2484705588241866, -0.050861311231050504, -1.976876277626863),
    Df2Coefficients::elliptic (0.013291461171108054, 1.160358984851396, -0.9355082817457053, -1.4508860547336826),
}};
constexpr OnePoleCoefficients kLowPass3_5Hz { 0.0002290220052370726, 0.9995419559895259 };

constexpr double kJumpShare = 0.9;
constexpr double kIndicatorThreshold = 7.0;
constexpr double kIndicatorFloor = 1e-15;
constexpr double kMinFollowerGap = 0.000316;
constexpr double kRefireGap = 0.3;
constexpr double kJumpThreshold = 0.1;
constexpr double kDecayRate = 0.025;
constexpr double kActiveThreshold = 0.84;
} // namespace

template <class Lane>
Stereo TransientFeedback::process (const Stereo& levelInput, const Stereo& maximum) noexcept
{
    using Ops = LaneOps<Lane>;
    const auto c = [] (double v) { return Ops::broadcast (v); };
    const Lane zero = c (0.0);

    Stereo feedbackTerm {};
    for (std::size_t ch = 0; ch < kChannels; ch += Ops::kWidth)
    {
        const Lane high = stepLanes (highPass7500Hz, sectionsIn<Lane, kHighPass7500Hz>, ch, Ops::load (&levelInput[ch]));
        const Lane average = average3_5Hz.template lowPass<Lane> (sectionsIn<Lane, kLowPass3_5Hz>, ch, high);

        const Lane jump = Ops::larger (zero, c (kJumpShare) * high - average);
        // jump is never negative. The indicator is 1 when jump exceeds 7, and 1e-15 otherwise
        // rather than 0.
        const Lane indicator = Ops::larger (Ops::whereGreater (jump, c (kIndicatorThreshold), c (1.0), zero), c (kIndicatorFloor));
        const Lane f = Ops::load (&follower[ch]);
        // The indicator becomes the target only when it is more than 0.3 above F, so a follower
        // still near 1 cannot refire. Otherwise the target is 0 and F decays. Example: F = 0.8 and
        // indicator 1 give a gap of 0.2, so the target is 0.
        const Lane target = Ops::whereGreater (Ops::larger (c (kMinFollowerGap), indicator - f), c (kRefireGap), indicator, zero);
        const Lane delta = target - f;
        // A rise of more than 0.1 is taken in one step; any other change moves 2.5 % of the way.
        // Example: from F = 1 with target 0, F falls as 0.975^n. Six steps stay above 0.84
        // (0.975^6 ≈ 0.859), and the seventh drops to about 0.838.
        const Lane next = f + delta * Ops::whereGreater (delta, c (kJumpThreshold), c (1.0), c (kDecayRate));
        Ops::store (next, &follower[ch]);
        Ops::store (Ops::whereGreater (next, c (kActiveThreshold), Ops::load (&maximum[ch]), zero), &feedbackTerm[ch]);
    }
    return feedbackTerm;
}

template Stereo TransientFeedback::process<double> (const Stereo&, const Stereo&) noexcept;
template Stereo TransientFeedback::process<LanePair> (const Stereo&, const Stereo&) noexcept;
} // namespace tavrin
