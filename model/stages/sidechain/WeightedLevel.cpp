/*
 * Forms a weighted level signal from the input pair. The input is scaled by a floored startup ramp
 * and a fixed gain, high-passed, run through the weighting filter and smoothed by a one-pole
 * low-pass. Part of that smoothing is taken from the previous weighted sample, and the result is
 * passed through a peaking EQ. initialize() sets up the weighting and peaking states and must run
 * before process().
 */
#include "WeightedLevel.h"

#include "../../dsp/NanSafe.h"
#include "../../dsp/StereoMath.h"

namespace tavrin
{
namespace
{
constexpr double kMinStartupRamp = 0.025;
constexpr double kInputGain = 0.6;

constexpr std::array<Df2Coefficients, 1> kHighPass {
    Df2Coefficients::butterworthHighPass (0.9995373067694788, 1.9990743994539206, -0.9990748276239947)
};
constexpr OnePoleCoefficients kLowPass60Hz { 0.003911649911246544, 0.9921767001775068 };
constexpr double kTiltShare = 0.87;

constexpr double kLiftCentreHz = 3000.0;
constexpr double kLiftBandwidthHz = 2500.0;
constexpr double kLiftGainDb = 0.3;
} // namespace

void WeightedLevel::initialize() noexcept
{
    kWeighting.initialize();
    presenceLift.initialize (kLiftBandwidthHz);
    weighted = {};
    previousWeighted = {};
}

Stereo WeightedLevel::process (const Stereo& x, double startupRamp) noexcept
{
    // The floor keeps the path alive at ramp 0: 0.025 * 0.6 gives a gain of 0.015.
    const double gain = maxOf (kMinStartupRamp, startupRamp) * kInputGain;
    const Stereo highPassed = highPass.process (kHighPass, scaled (x, gain));

    // Saved before the filter overwrites `weighted`, so the tilt below pairs the previous step's
    // weighted sample with this step's smoothing.
    previousWeighted = weighted;
    weighted = Q7s_DSP_WeightingFilter1 (kWeighting, highPassed);
    const Stereo smooth = smoother60Hz.process (kLowPass60Hz, weighted);

    Stereo tilt {};
    for (int c = 0; c < kChannels; ++c)
        tilt[c] = previousWeighted[c] - smooth[c] + kTiltShare * smooth[c];
    return Q7s_DSP_SingleBandParametricEQ (presenceLift, tilt, kLiftCentreHz, kLiftGainDb, kLiftBandwidthHz);
}
} // namespace tavrin
