/*
 * Measures the output loudness one sample at a time. It ramps the meter input up from silence,
 * copies any changed channel weights into the meter, runs the BS.1770 meter step, then passes both
 * loudness values, the feed's target gain and its counters to the readouts.
 */
#include "OutputMeter.h"

#include "Q7s_DSP_P.h"

#include <cstddef>

namespace tavrin
{
namespace
{
// Fade-in of the meter input: closes 1% of the distance to 1 per step, rising or falling.
constexpr double kMeterRampRate = 0.01;

double advanceMeterRamp (double s) noexcept
{
    const double d = 1.0 - s;
    // The two terms split d by sign, so the ramp closes at the same rate from either side. From 0:
    // 0.01, 0.0199, 0.029701, ...; after n steps s = 1 - 0.99^n, reaching 0.99 at step 459.
    return s + (kMeterRampRate * (d > 0.0 ? d : 0.0) + kMeterRampRate * (d < 0.0 ? d : 0.0));
}
} // namespace

void OutputMeter::initialize() noexcept
{
    startupRamp = 0.0;
    meter.initialize ({ Q7s_DSP_P::meterChannelWeights[0], Q7s_DSP_P::meterChannelWeights[1] });
    readouts.initialize();
}

void OutputMeter::step (const MeterFeed& feed) noexcept
{
    startupRamp = advanceMeterRamp (startupRamp);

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
        measured[ch] = feed.output[ch] * Q7s_DSP_P::measuredSignalGain * startupRamp;

    double momentaryLufs = 0.0;
    double shortTermLufs = 0.0;
    Q7s_DSP_SystemCore_step (meter, measured, momentaryLufs, shortTermLufs);
    readouts.update (momentaryLufs, shortTermLufs, feed.targetGain, feed.counters);
}
} // namespace tavrin
