#include "BassClipper.h"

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

// The part of x beyond +-ceiling, offset by the noise term.
double overshoot (double x, double ceiling, double noise) noexcept
{
    return x - (clampTo (x, -ceiling, ceiling) + noise);
}
} // namespace

void BassClipper::initialize() noexcept
{
    delayA.fill ({});
    delayB.fill ({});
    delayU.fill ({});
}

Stereo BassClipper::process (const BassClipperInputs& in, const FeedbackValues& feedback) noexcept
{
    const Stereo& bass = in.processed[0];
    const Stereo x { kBassInputGain * bass[0], kBassInputGain * bass[1] };

    // Bass ceiling, shared by both channels.
    const Stereo level = bassLevel.process (kLowPass3Hz, { std::abs (kBassLevelGain * x[0]), std::abs (kBassLevelGain * x[1]) });
    const double floored = maxOf (kCeilingMin, maxOf (level[0], level[1]));
    ceiling = minOf (kCeilingMax, maxOf (ceilingFast.process (kLowPass3Hz, floored), ceilingSlow.process (kLowPass1Hz, floored)));

    const double noise = kNoiseGain * in.noise;
    const Stereo& delayedX = delayA.read();
    const Stereo& delayedV = delayB.read();
    const Stereo& delayedSum = delayU.read();

    Stereo& v = firstStageOutput;
    Stereo divisorInput {};
    for (std::size_t c = 0; c < kChannels; ++c)
    {
        // First stage works on the undelayed input, so its correction leads the delayed copy by 130 samples.
        const double u = x[c] / (1.0 + feedback.overshootDivisor[c]);
        firstCorrection[c] = firstOvershootLowPass.processLane (kButterworthLowPass90Hz, c, overshoot (u, ceiling, noise));
        v[c] = delayedX[c] - firstCorrection[c];

        // Second stage: 39 samples of look-ahead.
        secondCorrection[c] = secondOvershootLowPass.processLane (kButterworthLowPass300Hz, c, overshoot (v[c], ceiling, noise));
        const double bassOut = kBassOutputGain * (delayedV[c] - secondCorrection[c]);

        output[c] = kShapingGain * (bassOut + delayedSum[c]);
        divisorInput[c] = kDivisorGain * maxOf (std::abs (firstCorrection[c]), std::abs (secondCorrection[c]));
    }

    const Stereo fast = divisorFast.process (kLowPass5Hz, divisorInput);
    const Stereo slow = divisorSlow.process (kLowPass2Hz, divisorInput);
    for (std::size_t c = 0; c < kChannels; ++c)
        nextOvershootDivisor[c] = maxOf (fast[c], slow[c]);

    // The delay lines are private to this stage: advancing them here is the same as at the end of the step.
    Stereo upperSum {};
    for (std::size_t c = 0; c < kChannels; ++c)
        upperSum[c] = kBand2Weight * in.processed[1][c] + kBand3Weight * in.processed[2][c] + kBand4Weight * in.processed[3][c];
    delayA.push (x);
    delayB.push (v);
    delayU.push (upperSum);

    return output;
}

void BassClipper::storeFeedback (FeedbackValues& feedback) const noexcept
{
    feedback.overshootDivisor = nextOvershootDivisor;
}
} // namespace tavrin
