#include "BandGainComputer.h"

#include <cstddef>

namespace tavrin
{
namespace
{
constexpr double kAdaptationFloor = 0.00000316;    // lower limit of A_k - B_k
constexpr double kAdaptationWeight = 0.92;         // weight of B_k in M
constexpr double kDriveFeedbackWeight = 0.0625;
} // namespace

void BandGainComputer::initialize() noexcept
{
    for (auto& lane : lanes)
        lane.f1 = lane.f2 = 0.0;
}

void BandGainComputer::prepare (const BandGainConfig& config, const BandGainShared& shared,
                                const BandGainFeedback& feedback) noexcept
{
    levelTerm = maxOf (kAdaptationWeight * feedback.adaptation,
                       clampTo (feedback.companion - feedback.adaptation, kAdaptationFloor, kInfinity));
    const double base = maxOf (1.0, config.boostScale * shared.densityBoost);
    driveFactor = clampTo ((feedback.driveFeedback * kDriveFeedbackWeight + base) * shared.drive, 0.0, kInfinity);
}

void BandGainComputer::process (const BandGainConfig& config, const Stereo& band,
                                const BandGainShared& shared, const BandGainFeedback& feedback) noexcept
{
    prepare (config, shared, feedback);
    for (std::size_t c = 0; c < kChannels; ++c)
    {
        BandGainLaneIO<double> io { followerInput (feedback, c), band[c], driveFactor,
                                    config.detectorHighPass.k, config.detectorHighPass.p };
        stepBandGainLane (lanes[c], io, shared.fallRate, shared.holdWindow);
        gain[c] = io.gain;
        processed[c] = io.processed;
        detector[c] = io.detector;
    }
}
} // namespace tavrin
