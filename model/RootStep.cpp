#include "RootStep.h"

#include "Tavrin7_TV6f.h"
#include "NumericsInstance.h"

#include <cstddef>

namespace tavrin
{
namespace
{
// Bilinear 2 Hz low-pass on the loudness target gain (unity gain at DC).
constexpr OnePoleCoefficients kTargetSmoother { 0.00013088256215979698, 0.9997382348756805 };

// Fade-in of the meter input: closes 1% of the distance to 1 per step, rising or falling.
constexpr double kMeterRampRate = 0.01;

double advanceMeterRamp (double s) noexcept
{
    const double d = 1.0 - s;
    return s + (kMeterRampRate * (d > 0.0 ? d : 0.0) + kMeterRampRate * (d < 0.0 ? d : 0.0));
}
} // namespace

template <class Numerics>
void rootStep (BasicTavrin7_TV6f<Numerics>& m, double left, double right) noexcept
{
    m.in.input = { left, right };
    m.in.conditioningInput = { left, right };

    const double e = Q7s_DSP_P::inputEnable;
    auto& c = m.in.controls;
    c.targetGain = m.targetSmoother.process (kTargetSmoother, e * m.P.targetLoudnessGain.load());
    c.drive = e * m.P.driveGain.load();
    c.density = e * m.P.densityFactor.load();
    c.detail = e * m.P.detailFactor.load();
    c.codec = e * m.P.codecChoice.load();
    c.lows = e * m.P.lowsGain.load();
    c.highs = e * m.P.highsGain.load();
    c.gateThreshold = e * m.P.gateThresholdGain.load();
    c.master = e * m.P.masterGain.load();
    c.ceiling = e * m.P.ceilingGain.load();
    c.unused = e * Q7s_DSP_P::unusedControl;

    m.Q7s_DSP_TavrinQ7s_DSP();

    // Loudness measurement of the output.
    m.meterStartupRamp = advanceMeterRamp (m.meterStartupRamp);
    const double ramp = m.meterStartupRamp;

    LoudnessMeterState& meter = m.loudnessMeter;
    for (std::size_t ch = 0; ch < kChannels; ++ch)
    {
        if (meter.channelWeights[ch] != Q7s_DSP_P::meterChannelWeights[ch])
        {
            if (meter.initialised == 1)
                meter.propertiesChanged = true;
            meter.channelWeights[ch] = Q7s_DSP_P::meterChannelWeights[ch];
        }
    }

    Stereo measured;
    for (std::size_t ch = 0; ch < kChannels; ++ch)
        measured[ch] = m.out.output[ch] * Q7s_DSP_P::measuredSignalGain * ramp;

    double momentaryLufs = 0.0;
    double shortTermLufs = 0.0;
    Q7s_DSP_SystemCore_step (meter, measured, momentaryLufs, shortTermLufs);
    m.loudnessReadouts.update (momentaryLufs, shortTermLufs, c.targetGain, m.counters);

    m.counters.advance();
}

template void rootStep (BasicTavrin7_TV6f<TAVRIN_NUMERICS>&, double, double) noexcept;
} // namespace tavrin
