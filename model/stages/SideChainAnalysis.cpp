#include "SideChainAnalysis.h"

#include "codec/HfSmoothingFilter.h"

#include "../dsp/Lanes.h"
#include "../dsp/LanesLog.h"
#include "../dsp/NanSafe.h"
#include "../NumericsInstance.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace tavrin
{
namespace
{
constexpr OnePoleCoefficients kLowPass033Hz { 2.1597983013842977e-05, 0.9999568040339722 };
constexpr double kSignalPresentForPause = 0.99;

// Gain factors as meter values in dB, never above 0 dB (log10(1) is exactly 0).
template <class Numerics, class Lane>
Lane meterDb (Lane gain) noexcept
{
    using Ops = LaneOps<Lane>;
    return Ops::broadcast (20.0) * Numerics::log10 (Ops::clampTo (gain, Ops::broadcast (-0.0001), Ops::broadcast (1.0)));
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
    feedback.limiterSlowGain = slowGain.template update<typename Numerics::Lane> (eq, stereoFactor);
    feedback.limiterFeedback = transientFeedback.template process<typename Numerics::Lane> (in.limiterLevelInput, in.limiterMaximum);

    // Meters: one at a time for the exact policy, all six at once (constants shared) for the fast one.
    std::array<double, kMeterCount> gains;
    for (std::size_t k = 0; k < kBands; ++k)
        gains[k] = minOf (in.bandGains[k][0], in.bandGains[k][1]);
    gains[4] = 1.0 / maxOf (in.limiterDivisors[0], in.limiterDivisors[1]);
    const double slowGainLevel = slowGainMeterSmoother.process (kLowPass033Hz, 1.0 + slowGain.excess);
    gains[5] = 1.0 / maxOf (1.0, slowGainLevel);
    using MeterLane = LanesOf<std::is_same_v<typename Numerics::Lane, double> ? 1 : std::size_t { kMeterCount }>;
    using Ops = LaneOps<MeterLane>;
    for (std::size_t k = 0; k < gains.size(); k += Ops::kWidth)
        Ops::store (meterDb<Numerics> (Ops::load (&gains[k])), &out.meterDb[k]);

    // Flags: freeze while no programme is present; pause while programme is present and the
    // limiter holds an earlier peak.
    out.freezeGate = in.signalPresent == 0.0 ? 1 : 0;
    const double pauseValue = in.signalPresent > kSignalPresentForPause ? (in.limiterHoldingPeak ? 0.0 : 1.0) : 1.0;
    out.secondFlag = pauseValue == 0.0 ? 1 : 0;

    // Band stages' feedback for the next step.
    using BandLane = LanesOf<std::min (Numerics::kBandLaneWidth, kBands)>;
    bandAdaptation.template update<BandLane> (in.adaptation, feedback.bandAdaptation, feedback.bandCompanion);
    driveFeedback.template update<BandLane> (in.slowFollowers, in.detailWeightedRamp, feedback.driveFeedback);

    feedback.hfLevelHold = nextHfLevelHold (feedback.hfLevelHold, in.hfPeakFollowerMax);
}

template <class Numerics>
void BasicSideChainAnalysis<Numerics>::endOfStep (const Inputs& in) noexcept
{
    bandAdaptation.formHold (in.spread, in.bandRamps);
}

template class BasicSideChainAnalysis<TAVRIN_NUMERICS>;
} // namespace tavrin
