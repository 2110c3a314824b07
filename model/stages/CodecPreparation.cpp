/*
 * Runs the codec chain on every sample: mono bass, codec low-pass, HF smoothing, bass balance and
 * equaliser. The codec choice only picks which intermediate result moves on, so the filter states
 * keep tracking the audio whatever the choice.
 */
#include "CodecPreparation.h"

#include "../dsp/NanSafe.h"
#include "../dsp/StereoMath.h"

namespace tavrin
{
namespace
{
constexpr double kOutputGain = 1.1;
constexpr int kCodecWithEq = 1;
constexpr int kCodecWideLowPass = 1;
} // namespace

void CodecPreparation::initialize() noexcept
{
    hfSmoothing.reset();
    bassBalance.initialize();
    codecEq.initialize();
}

int CodecPreparation::codecIndex (double codecChoice) noexcept
{
    const double c = clampTo (codecChoice, 0.0, 3.0);
    // NaN fails c == c and gives index 0; otherwise the value is truncated, so 2.7 gives 2.
    return c == c ? static_cast<int> (c) : 0;
}

template <class Numerics>
Stereo CodecPreparation::process (const Inputs& in) noexcept
{
    using Lane = typename Numerics::Lane;
    const int index = codecIndex (in.codecChoice);
    const bool codecOn = minOf (1.0, maxOf (0.0, in.codecChoice)) > 0.5;

    const Stereo monoBassOut = monoBass.template process<Lane> (in.audio, codecOn);

    const CodecLowPass::Outputs bandLimited = codecLowPass.template process<Lane> (monoBassOut);
    // Index 0 bypasses the low-pass, 1 takes the wide output, and 2 and 3 take the narrow one.
    const Stereo lowPassed = index == 0 ? monoBassOut : (index == kCodecWideLowPass ? bandLimited.wide : bandLimited.narrow);

    const Stereo smoothed = hfSmoothing.template process<Lane> (lowPassed, index, codecOn, in.noise, in.hfLevelHold);
    const Stereo balanced = bassBalance.template process<Numerics> (smoothed);
    const Stereo equalised = codecEq.template process<Lane> (balanced);

    // Only choice 1 uses the equalised signal; the others return the balanced one.
    const Stereo& chosen = index == kCodecWithEq ? equalised : balanced;
    return scaled (chosen, kOutputGain);
}

template Stereo CodecPreparation::process<ExactNumerics> (const Inputs&) noexcept;
template Stereo CodecPreparation::process<FastNumerics> (const Inputs&) noexcept;
} // namespace tavrin
