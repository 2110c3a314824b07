#include "BandGainComputers.h"

#include "../dsp/NanSafe.h"

namespace tavrin
{
namespace
{
// Evaluation order: bands 2, 3, 4, then 1.
constexpr std::array<std::size_t, kBands> kEvaluationOrder { 1, 2, 3, 0 };

// Per band: drive base c_k = max(1, boostScale * B), and the first-order detector high-pass of
// the processed band (band 1's continues in its compensator).
constexpr std::array<BandGainConfig, kBands> kBandConfigs { {
    { 1.0, { 0.9967381703212959, 0.9934763406425917 } },   // band 1: 50 Hz
    { 0.84, { 0.9858044537940341, 0.9716089075880684 } },  // band 2: 220 Hz
    { 0.0, { 0.9531735845095736, 0.9063471690191471 } },   // band 3: 750 Hz (c_k = 1)
    { 0.0, { 0.6881866744565288, 0.3763733489130576 } },   // band 4: 6500 Hz (c_k = 1)
} };

constexpr double kOccupancyRate = 0.0008333;   // F1's fall rate at full occupancy, before the 0.02 scale
constexpr double kFallRateScale = 0.02;
constexpr double kFallRateLimit = 0.8;
constexpr double kHoldWindowMin = 0.316228;
constexpr double kHoldWindowMax = 1.0;
} // namespace

void BandGainComputers::initialize() noexcept
{
    for (auto& c : computers)
        c.initialize();
}

void BandGainComputers::process (const BandGainInputs& in, const FeedbackValues& feedback) noexcept
{
    const double fallRate = kFallRateScale * clampTo (kOccupancyRate, 0.0, 0.85) * in.occupancy;
    const BandGainShared shared { clampTo (fallRate, 0.0, kFallRateLimit),
                                  clampTo (in.densityFraction, kHoldWindowMin, kHoldWindowMax),
                                  in.drive, in.densityBoost };

    for (const std::size_t k : kEvaluationOrder)
    {
        const BandGainFeedback bandFeedback { feedback.bandAdaptation[k], feedback.bandCompanion[k],
                                              feedback.bandExcess[k], feedback.channelExcess[k],
                                              feedback.driveFeedback[k] };
        computers[k].process (kBandConfigs[k], in.bands[k], shared, bandFeedback);
    }
}

std::array<Stereo, kBands> BandGainComputers::processedBands() const noexcept
{
    std::array<Stereo, kBands> r;
    for (std::size_t k = 0; k < kBands; ++k)
        r[k] = computers[k].processed;
    return r;
}

std::array<Stereo, kBands> BandGainComputers::detectorBands() const noexcept
{
    std::array<Stereo, kBands> r;
    for (std::size_t k = 0; k < kBands; ++k)
        r[k] = computers[k].detector;
    return r;
}

std::array<double, kBands> BandGainComputers::levelTerms() const noexcept
{
    std::array<double, kBands> r;
    for (std::size_t k = 0; k < kBands; ++k)
        r[k] = computers[k].levelTerm;
    return r;
}
} // namespace tavrin
