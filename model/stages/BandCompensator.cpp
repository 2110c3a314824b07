#include "BandCompensator.h"

#include "../dsp/Lanes.h"
#include "../dsp/NanSafe.h"
#include "../NumericsInstance.h"

#include <cmath>
#include <cstddef>

namespace tavrin
{
namespace
{
constexpr OnePoleCoefficients kHighPass5Hz { 0.9996728578106041, 0.9993457156212082 };
constexpr OnePoleCoefficients kSlowSmoother { 4.5812793988656474e-05, 0.9999083744120226 };    // 0.7 Hz
constexpr OnePoleCoefficients kFlagSmoother { 6.544556364111284e-05, 0.9998691088727178 };     // 1 Hz
constexpr OnePoleCoefficients kExcessSmoother { 0.00013088256215979698, 0.9997382348756805 };  // 2 Hz
constexpr OnePoleCoefficients kFastSmoother { 0.031698896003969315, 0.9366022079920615 };      // 500 Hz

// Three all-passes of coefficient 0.2 and the direct path scaled by 1.015, for every band.
const CompensatorEstimator::Config kEstimatorConfig = compensatorConfig (CompensatorParams {});

constexpr double kOvershootOffsetDb = 1.0;
constexpr double kChannelTermFloor = 0.1;
constexpr double kChannelTermThreshold = 0.5;
constexpr double kOverLevel = 10.0;        // selected level after an overshoot
constexpr double kUnderLevel = 1e-9;       // selected level otherwise
constexpr double kLevelTermShare = 0.5;    // the share of M_k that the gain computer adds
constexpr double kLevelTermOffset = 0.75;  // of that share, subtracted again
constexpr double kExcessFloor = 0.00000316;
constexpr double kSlowFloor = 0.0001;
constexpr double kFlagHigh = 1.0;
constexpr double kFlagLow = 0.001;

// o = 20 log10(peak) for a peak of at least 1. log10(1) is exactly 0, so a lane at 1 needs no
// logarithm; lanes skip it per pair when both are at 1.
template <class Numerics>
double overshootDecibels (double peak) noexcept
{
    return peak == 1.0 ? 0.0 : 20.0 * Numerics::log10 (peak);
}

template <class Numerics, std::size_t N>
Lanes<N> overshootDecibels (const Lanes<N>& peak) noexcept
{
    return Lanes<N>::map ([&] (std::size_t i) {
        const LanePair p = peak.pairs[i];
        return p.first() == 1.0 && p.second() == 1.0 ? LanePair::broadcast (0.0) : 20.0 * Numerics::log10 (p);
    });
}
} // namespace

template <class Numerics>
void BasicBandCompensator<Numerics>::measureLanes (CompensatorLane<Lane>& s, CompensatorLaneIO<Lane>& io,
                                                   double overshootWeight) noexcept
{
    using V = Lane;
    const V highPassed = onePoleHighPassStep (kHighPass5Hz, s.highPassW1, io.conditioned);
    io.peak = allPassPeakStep (kEstimatorConfig, s.estimator, highPassed * io.scale);
    io.overshootDb = overshootDecibels<Numerics> (maxOf (V (1.0), io.peak));
    io.channelTerm = atLeast ((io.overshootDb - V (kOvershootOffsetDb)) * V (overshootWeight), V (kChannelTermFloor));
    const V selected = whereGreater (io.channelTerm, V (kChannelTermThreshold), V (kOverLevel), V (kUnderLevel)) * io.bandFactor;
    const V share = V (kLevelTermShare) * io.levelTerm;
    io.excessTerm = atLeast (maxOf (share, selected) - V (kLevelTermOffset) * share, V (kExcessFloor));
    io.fast = onePoleLowPassStep (kFastSmoother, s.fastW1, io.excessTerm);
}

template <class Numerics>
double BasicBandCompensator<Numerics>::smoothBand (const Stereo& memories, const CompensatorShared& shared) noexcept
{
    excess = excessSmoother.process (kExcessSmoother, maxOf (excessTerm[0], excessTerm[1]));
    slow = slowSmoother.process (kSlowSmoother, clampTo (maxOf (memories[0], memories[1]), kSlowFloor, kInfinity));
    flag = flagSmoother.process (kFlagSmoother, shared.loudnessFlag > 0.5 ? kFlagHigh : kFlagLow);
    return excess;
}

template class BasicBandCompensator<TAVRIN_NUMERICS>;
} // namespace tavrin
