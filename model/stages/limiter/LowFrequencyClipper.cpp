/*
 * Computes the clipper output for each step. The clip limit follows the target ratio. The part
 * that clipping takes off the current input is low-passed at 300 Hz and added to the input read
 * from the alignment delay, which advance() feeds afterwards.
 */
#include "LowFrequencyClipper.h"

#include "../../dsp/NanSafe.h"
#include "../../dsp/StereoMath.h"

namespace tavrin
{
namespace
{
constexpr double kClipShare = 0.79;
constexpr double kMinClipLevel = 0.1;
constexpr double kRatioGain = 3.16228;
constexpr double kMinRatio = 0.05;

constexpr std::array<Df2Coefficients, 1> kLowPass300Hz {
    Df2Coefficients::butterworthLowPass (0.00037506961629696616, 1.9444776577670937, -0.9459779362322814)
};
} // namespace

Stereo LowFrequencyClipper::process (const Stereo& x, double targetRatio) noexcept
{
    input = x;
    // Example: targetRatio 0.2 gives 0.79 * 0.632456 ≈ 0.4996. Any ratio at or below 0.05 gives
    // 0.79 * 0.158114 ≈ 0.1249.
    clipLimit = kClipShare * maxOf (kMinClipLevel, kRatioGain * maxOf (kMinRatio, targetRatio) + 0.0);

    Stereo removed {};
    for (int c = 0; c < kChannels; ++c)
        removed[c] = clampTo (x[c], -clipLimit, clipLimit) - x[c];
    const Stereo lowRemoved = residualLowPass300Hz.process (kLowPass300Hz, removed);

    return added (alignment.read(), lowRemoved);
}
} // namespace tavrin
