/*
 * Loads fixed 48 kHz coefficients and runs each stereo sample through scale, shelf, scale,
 * high-pass and scale, with both channels in one LanePair.
 */
#include "KWeightingFilter.h"

#include <cstddef>

namespace tavrin
{
namespace
{
// BS.1770 pre-filter (high shelf) and RLB high-pass for 48 kHz, a0 = 1.
constexpr Tdf2Coefficients kShelf48k { 1.53512485958697, -2.69169618940638, 1.19839281085285,
                                       -1.69065929318241, 0.73248077421585 };
constexpr Tdf2Coefficients kRlbHighPass48k { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
} // namespace

void WeightingFilterState::initialize() noexcept
{
    sections = { kShelf48k, kRlbHighPass48k };
    scale = { 1.0, 1.0, 1.0 };
    // Clearing both stages keeps earlier samples out of the first outputs after reinitialising.
    shelfStage.reset();
    highPassStage.reset();
}

Stereo WeightingFilterState::process (const Stereo& x) noexcept
{
    const LanePair u = scale[0] * LanePair::of (x);
    // The shelf's output feeds the high-pass.
    const LanePair v = scale[1] * shelfStage.states.process (sections[0], u);
    return (scale[2] * highPassStage.states.process (sections[1], v)).toStereo();
}
} // namespace tavrin
