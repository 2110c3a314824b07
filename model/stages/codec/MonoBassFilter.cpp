/*
 * Applies a per-channel 25 Hz high-pass built from a second-order and a first-order section,
 * splits the result into mid and side, high-passes only the side at 100 Hz and rebuilds the pair
 * as mid plus and minus that side. All filters advance on every call; when monoBassOn is false the
 * unfiltered input is returned.
 */
#include "MonoBassFilter.h"

#include "../../dsp/LaneSections.h"

namespace tavrin
{
namespace
{
// Third-order Butterworth high-pass at 25 Hz: a Q = 1 pole pair and a real pole.
constexpr std::array<Df2Coefficients, 1> kHighPass25HzPair { Df2Coefficients::butterworthHighPass (0.9983637567395806, 1.9967221676279705, -0.9967328593303516) };
constexpr OnePoleCoefficients kHighPass25HzFirstOrder { 0.9983664252987522, 0.9967328505975043 };
// Second-order Butterworth high-pass at 100 Hz for the side signal.
constexpr auto kSideHighPass100Hz = Df2Coefficients::butterworthHighPass (0.9907866979404268, 1.981488509144573, -0.9816582826171341);
} // namespace

template <class Lane>
Stereo MonoBassFilter::process (const Stereo& x, bool monoBassOn) noexcept
{
    using Ops = LaneOps<Lane>;
    Stereo filtered {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane y = stepLanes (infrasonicSection, sectionsIn<Lane, kHighPass25HzPair>, c, Ops::load (&x[c]));
        Ops::store (infrasonicFirstOrder.highPass (sectionsIn<Lane, kHighPass25HzFirstOrder>, c, y), &filtered[c]);
    }

    const double mid = 0.5 * (filtered[0] + filtered[1]);
    const double side = 0.5 * (filtered[0] - filtered[1]);
    const double sideAbove100Hz = sideHighPass.process (kSideHighPass100Hz, side);

    if (! monoBassOn)
        return x;
    // Example: filtered 0.6 and 0.2 give mid 0.4 and side 0.2; with the side's low content
    // removed, bass appears equally in both.
    return { mid + sideAbove100Hz, mid - sideAbove100Hz };
}

template Stereo MonoBassFilter::process<double> (const Stereo&, bool) noexcept;
template Stereo MonoBassFilter::process<LanePair> (const Stereo&, bool) noexcept;
} // namespace tavrin
