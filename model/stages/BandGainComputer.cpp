/*
 * Computes a band's level term M_k from its fed-back adaptation and companion values, and its
 * drive factor from the density boost, the drive and the fed-back drive term.
 */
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

void BandGainComputer::prepare (const BandGainConfig& config, const BandGainShared& shared,
                                const BandGainFeedback& feedback) noexcept
{
    // The floored difference keeps M_k at least 0.00000316.
    levelTerm = maxOf (kAdaptationWeight * feedback.adaptation,
                       clampTo (feedback.companion - feedback.adaptation, kAdaptationFloor, kInfinity));
    const double base = maxOf (1.0, config.boostScale * shared.densityBoost);
    driveFactor = clampTo ((feedback.driveFeedback * kDriveFeedbackWeight + base) * shared.drive, 0.0, kInfinity);
}
} // namespace tavrin
