/*
 * Clips the processed bass band against a ceiling that follows the band's own level, in two
 * look-ahead stages. Each stage low-passes the part beyond ±ceiling and subtracts it from a
 * delayed copy, and then the half-weighted upper bands, delayed alongside, are added. The larger
 * of the two corrections also drives a pair of followers. storeFeedback stores their result, and
 * it divides the next step's input. process is built for single and paired lanes and reads the
 * divisor stored at the previous step.
 */
#include "BassClipper.h"

#include "../dsp/LaneSections.h"
#include "../dsp/NanSafe.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr double kBassInputGain = 0.7;
constexpr double kBassLevelGain = 0.89;
constexpr double kCeilingMax = 7.3;
constexpr double kCeilingMin = 7.3 * 0.25;
constexpr double kNoiseGain = 0.000316228;
constexpr double kBassOutputGain = 0.5;
constexpr double kDivisorGain = 210.0;

// Upper bands into the sum: a half of each band weight.
constexpr double kBand2Weight = 0.5 * 0.54;
constexpr double kBand3Weight = 0.5 * 0.53;
constexpr double kBand4Weight = 0.5 * 0.34;

// Shaping gain of the output: limited to [1, 1] by the record, so always 1.
constexpr double kShapingGain = 1.0;

constexpr OnePoleCoefficients kLowPass3Hz { 0.00019631099779788275, 0.9996073780044044 };
constexpr OnePoleCoefficients kLowPass1Hz { 6.544556364111284e-05, 0.9998691088727178 };
constexpr OnePoleCoefficients kLowPass5Hz { 0.0003271421893959135, 0.9993457156212082 };
constexpr OnePoleCoefficients kLowPass2Hz { 0.00013088256215979698, 0.9997382348756805 };

constexpr std::array<Df2Coefficients, 1> kButterworthLowPass90Hz {
    Df2Coefficients::butterworthLowPass (3.4410777561222594e-05, 1.9833395695993394, -0.9834772127095844)
};
constexpr std::array<Df2Coefficients, 1> kButterworthLowPass300Hz {
    Df2Coefficients::butterworthLowPass (0.00037506961629696616, 1.9444776577670937, -0.9459779362322814)
};

// The part of x beyond [lower, ceiling], offset by the noise term.
template <class Lane>
Lane overshoot (Lane x, Lane lower, Lane ceiling, Lane noise) noexcept
{
    // Inside the range this is just -noise. With a ceiling of 7.3 and no noise, x = 9 gives 1.7
    // and x = -8 gives -0.7.
    return x - (LaneOps<Lane>::clampTo (x, lower, ceiling) + noise);
}
} // namespace

// Only the delay lines are cleared; the filter and follower states carry over.
void BassClipper::initialize() noexcept
{
    delayA.fill ({});
    delayB.fill ({});
    delayU.fill ({});
}

template <class Lane>
Stereo BassClipper::process (const BassClipperInputs& in, const FeedbackValues& feedback) noexcept
{
    using Ops = LaneOps<Lane>;
    const Stereo& bass = in.processed[0];
    Stereo x {};
    Stereo level {};
    // A LanePair covers both channels in one pass; double takes two passes.
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane xc = kBassInputGain * Ops::load (&bass[c]);
        Ops::store (xc, &x[c]);
        Ops::store (bassLevel.lowPass (sectionsIn<Lane, kLowPass3Hz>, c, Ops::abs (kBassLevelGain * xc)), &level[c]);
    }

    // Bass ceiling, shared by both channels.
    const double floored = maxOf (kCeilingMin, maxOf (level[0], level[1]));
    ceiling = minOf (kCeilingMax, maxOf (ceilingFast.process (kLowPass3Hz, floored), ceilingSlow.process (kLowPass1Hz, floored)));

    const Lane upper = Ops::broadcast (ceiling);
    const Lane lower = Ops::broadcast (-ceiling);
    const Lane noise = Ops::broadcast (kNoiseGain * in.noise);
    // These reads come before this step's pushes below, so they return earlier inputs.
    const Stereo& delayedX = delayA.read();
    const Stereo& delayedV = delayB.read();
    const Stereo& delayedSum = delayU.read();

    Stereo upperSum {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        // First stage works on the undelayed input, so its correction leads the delayed copy by 130 samples.
        const Lane u = Ops::load (&x[c]) / (Ops::broadcast (1.0) + Ops::load (&feedback.overshootDivisor[c]));
        const Lane e1 = stepLanes (firstOvershootLowPass, sectionsIn<Lane, kButterworthLowPass90Hz>, c, overshoot (u, lower, upper, noise));
        const Lane v = Ops::load (&delayedX[c]) - e1;

        // Second stage: 39 samples of look-ahead.
        const Lane e2 = stepLanes (secondOvershootLowPass, sectionsIn<Lane, kButterworthLowPass300Hz>, c, overshoot (v, lower, upper, noise));
        const Lane bassOut = kBassOutputGain * (Ops::load (&delayedV[c]) - e2);
        Ops::store (kShapingGain * (bassOut + Ops::load (&delayedSum[c])), &output[c]);

        // Takes the larger of the two corrections, times 210: |e1| = 0.01 gives 2.1.
        const Lane divisorInput = kDivisorGain * Ops::larger (Ops::abs (e1), Ops::abs (e2));
        const Lane fast = divisorFast.lowPass (sectionsIn<Lane, kLowPass5Hz>, c, divisorInput);
        const Lane slow = divisorSlow.lowPass (sectionsIn<Lane, kLowPass2Hz>, c, divisorInput);
        // Taking the larger lets the divisor follow the faster low-pass as it rises and the slower
        // one as it falls.
        Ops::store (Ops::larger (fast, slow), &nextOvershootDivisor[c]);

        Ops::store (e1, &firstCorrection[c]);
        Ops::store (v, &firstStageOutput[c]);
        Ops::store (e2, &secondCorrection[c]);
        const Lane band2 = Ops::load (&in.processed[1][c]);
        const Lane band3 = Ops::load (&in.processed[2][c]);
        const Lane band4 = Ops::load (&in.processed[3][c]);
        // The upper-band sum goes through delayU so that it lines up with the delayed bass it is
        // added to.
        Ops::store (kBand2Weight * band2 + kBand3Weight * band3 + kBand4Weight * band4, &upperSum[c]);
    }

    // The delay lines are private to this stage: advancing them here is the same as at the end of the step.
    delayA.push (x);
    delayB.push (firstStageOutput);
    delayU.push (upperSum);

    return output;
}

// These are the two lane types that process is built for.
template Stereo BassClipper::process<double> (const BassClipperInputs&, const FeedbackValues&) noexcept;
template Stereo BassClipper::process<LanePair> (const BassClipperInputs&, const FeedbackValues&) noexcept;

// Publishes the divisor computed in this step for the next process call.
void BassClipper::storeFeedback (FeedbackValues& feedback) const noexcept
{
    feedback.overshootDivisor = nextOvershootDivisor;
}
} // namespace tavrin
