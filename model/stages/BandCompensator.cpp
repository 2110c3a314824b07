#include "BandCompensator.h"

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

} // namespace

template <class Numerics>
double BasicBandCompensator<Numerics>::measure (const Stereo& conditioned, double scale, double levelTerm, double bandFactor,
                                 const Stereo& memories, const CompensatorShared& shared) noexcept
{
    const Stereo highPassed = highPass5Hz.process (kHighPass5Hz, conditioned);
    const Stereo scaledInput { highPassed[0] * scale, highPassed[1] * scale };
    peakEstimate = estimator.template process<typename Numerics::Lane> (kEstimatorConfig, scaledInput);

    const double share = kLevelTermShare * levelTerm;
    for (std::size_t c = 0; c < kChannels; ++c)
    {
        const double peak = maxOf (1.0, peakEstimate[c]);
        overshootDb[c] = peak == 1.0 ? 0.0 : 20.0 * Numerics::log10 (peak);   // log10(1) is exactly 0
        channelTerm[c] = clampTo ((overshootDb[c] - kOvershootOffsetDb) * shared.overshootWeight, kChannelTermFloor, kInfinity);
        const double selected = (channelTerm[c] > kChannelTermThreshold ? kOverLevel : kUnderLevel) * bandFactor;
        excessTerm[c] = clampTo (maxOf (share, selected) - kLevelTermOffset * share, kExcessFloor, kInfinity);
    }

    excess = excessSmoother.process (kExcessSmoother, maxOf (excessTerm[0], excessTerm[1]));
    fast = fastSmoother.process (kFastSmoother, excessTerm);
    slow = slowSmoother.process (kSlowSmoother, clampTo (maxOf (memories[0], memories[1]), kSlowFloor, kInfinity));
    flag = flagSmoother.process (kFlagSmoother, shared.loudnessFlag > 0.5 ? kFlagHigh : kFlagLow);
    return excess;
}

template class BasicBandCompensator<TAVRIN_NUMERICS>;
} // namespace tavrin
