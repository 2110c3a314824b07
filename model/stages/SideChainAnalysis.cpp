#include "SideChainAnalysis.h"

#include "codec/HfSmoothingFilter.h"

#include "../dsp/NanSafe.h"
#include "../NumericsInstance.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr OnePoleCoefficients kLowPass033Hz { 2.1597983013842977e-05, 0.9999568040339722 };
constexpr double kSignalPresentForPause = 0.99;

// A gain factor as a meter value in dB, never above 0 dB.
template <class Numerics>
double meterDb (double gain) noexcept
{
    const double g = clampTo (gain, -0.0001, 1.0);
    return g == 1.0 ? 0.0 : 20.0 * Numerics::log10 (g);   // log10(1) is exactly 0
}
} // namespace

template <class Numerics>
void BasicSideChainAnalysis<Numerics>::initialize() noexcept
{
    stereoDifference.reset();
    weightedLevel.initialize();
    slowGain.reset();
    transientFeedback.reset();
    bandAdaptation.reset();
    driveFeedback.reset();
}

template <class Numerics>
void BasicSideChainAnalysis<Numerics>::process (const Inputs& in, FeedbackValues& feedback, ModelOutputs& out) noexcept
{
    // Slow gain element and transient feedback of the output limiter, for the next step.
    const double stereoFactor = stereoDifference.process (in.limiterInput);
    const Stereo eq = weightedLevel.process (in.limiterInput, in.startupRamp);
    feedback.limiterSlowGain = slowGain.update (eq, stereoFactor);
    feedback.limiterFeedback = transientFeedback.process (in.limiterLevelInput, in.limiterMaximum);

    // Meters.
    for (std::size_t k = 0; k < kBands; ++k)
        out.meterDb[k] = meterDb<Numerics> (minOf (in.bandGains[k][0], in.bandGains[k][1]));
    out.meterDb[4] = meterDb<Numerics> (1.0 / maxOf (in.limiterDivisors[0], in.limiterDivisors[1]));
    const double slowGainLevel = slowGainMeterSmoother.process (kLowPass033Hz, 1.0 + slowGain.excess);
    out.meterDb[5] = meterDb<Numerics> (1.0 / maxOf (1.0, slowGainLevel));

    // Flags: freeze while no programme is present; pause while programme is present and the
    // limiter holds an earlier peak.
    out.freezeGate = in.signalPresent == 0.0 ? 1 : 0;
    const double pauseValue = in.signalPresent > kSignalPresentForPause ? (in.limiterHoldingPeak ? 0.0 : 1.0) : 1.0;
    out.secondFlag = pauseValue == 0.0 ? 1 : 0;

    // Band stages' feedback for the next step.
    bandAdaptation.update (in.adaptation, feedback.bandAdaptation, feedback.bandCompanion);
    driveFeedback.template update<typename Numerics::Lane> (in.slowFollowers, in.detailWeightedRamp, feedback.driveFeedback);

    feedback.hfLevelHold = nextHfLevelHold (feedback.hfLevelHold, in.hfPeakFollowerMax);
}

template <class Numerics>
void BasicSideChainAnalysis<Numerics>::endOfStep (const Inputs& in) noexcept
{
    bandAdaptation.formHold (in.spread, in.bandRamps);
}

template class BasicSideChainAnalysis<TAVRIN_NUMERICS>;
} // namespace tavrin
