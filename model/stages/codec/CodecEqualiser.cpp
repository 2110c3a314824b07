#include "CodecEqualiser.h"

namespace tavrin
{
namespace
{
constexpr double kLowCutCentreHz = 250.0 * 1.0;
constexpr double kLowCutBandwidthHz = 100.0;
constexpr double kPresenceCutCentreHz = 4500.0 * 1.0;
constexpr double kPresenceCutBandwidthHz = 2000.0;
constexpr double kCutGainDb = -1.0 * 1.0;
} // namespace

void CodecEqualiser::initialize() noexcept
{
    lowCut.initialize (kLowCutBandwidthHz);
    presenceCut.initialize (kPresenceCutBandwidthHz);
}

Stereo CodecEqualiser::process (const Stereo& x) noexcept
{
    const Stereo y = Q7s_DSP_SingleBandParametricEQ (lowCut, x, kLowCutCentreHz, kCutGainDb, kLowCutBandwidthHz);
    return Q7s_DSP_SingleBandParametricEQ (presenceCut, y, kPresenceCutCentreHz, kCutGainDb, kPresenceCutBandwidthHz);
}
} // namespace tavrin
