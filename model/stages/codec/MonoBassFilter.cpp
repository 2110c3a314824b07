#include "MonoBassFilter.h"

namespace tavrin
{
namespace
{
// Third-order Butterworth high-pass at 25 Hz: a Q = 1 pole pair and a real pole.
constexpr auto kHighPass25HzPair = Df2Coefficients::butterworthHighPass (0.9983637567395806, 1.9967221676279705, -0.9967328593303516);
constexpr OnePoleCoefficients kHighPass25HzFirstOrder { 0.9983664252987522, 0.9967328505975043 };
// Second-order Butterworth high-pass at 100 Hz for the side signal.
constexpr auto kSideHighPass100Hz = Df2Coefficients::butterworthHighPass (0.9907866979404268, 1.981488509144573, -0.9816582826171341);
} // namespace

Stereo MonoBassFilter::process (const Stereo& x, bool monoBassOn) noexcept
{
    Stereo filtered {};
    for (int c = 0; c < kChannels; ++c)
    {
        const double y = infrasonicSection[c].process (kHighPass25HzPair, x[c]);
        filtered[c] = infrasonicFirstOrder[c].process (kHighPass25HzFirstOrder, y);
    }

    const double mid = 0.5 * (filtered[0] + filtered[1]);
    const double side = 0.5 * (filtered[0] - filtered[1]);
    const double sideAbove100Hz = sideHighPass.process (kSideHighPass100Hz, side);

    if (! monoBassOn)
        return x;
    return { mid + sideAbove100Hz, mid - sideAbove100Hz };
}
} // namespace tavrin
