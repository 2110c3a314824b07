/*
 * Runs two fixed five-section low-pass cascades on the same input and returns both outputs. The
 * coefficient tables are compile-time constants shared by all instances; each instance holds only
 * the two cascade states, and each process() call advances both by one sample per channel.
 */
#include "CodecLowPass.h"

#include "../../dsp/LaneSections.h"

namespace tavrin
{
namespace
{
// 10th-order elliptic low-pass, pass-band edge 15 kHz.
constexpr std::array<Df2Coefficients, 5> kLowPass15kHz {{
    Df2Coefficients::elliptic (0.9832205221169772, -0.6574673390046737, -0.8702157417523747, 1.1450210142412134),
    Df2Coefficients::elliptic (1.1095349409646578, -0.40929365802389167, -0.7122678021093862, 1.334606409153948),
    Df2Coefficients::elliptic (1.3561457506347259, 0.03465782059327562, -0.4456376073038704, 1.645353332865324),
    Df2Coefficients::elliptic (3.0575503433078635, 0.5320545003299182, -0.15081935460118234, 1.9489604784584715),
    Df2Coefficients::elliptic (0.006047942405910475, -0.7706314412446497, -0.9628680836775044, 1.0631874492959148),
}};

// 10th-order elliptic low-pass, pass-band edge about 18.3 kHz.
constexpr std::array<Df2Coefficients, 5> kLowPass18kHz {{
    Df2Coefficients::elliptic (1.0981756591421032, -1.4011870535524746, -0.904396495389014, 1.682376496584385),
    Df2Coefficients::elliptic (1.3759821084545498, -1.1948711152370235, -0.7732531795518679, 1.76183067322253),
    Df2Coefficients::elliptic (2.03427404302742, -0.7514825592829256, -0.501413608043604, 1.8802251240775698),
    Df2Coefficients::elliptic (5.747509020070291, -0.08041288317939503, -0.09294782761998427, 1.9836635003911693),
    Df2Coefficients::elliptic (0.006444565902193986, -1.4936636128236662, -0.9734707295830582, 1.6461893527349472),
}};
} // namespace

// Both accessors return references to namespace constants, valid for the whole program, so other
// code reads exactly the sections run here.
const std::array<Df2Coefficients, 5>& CodecLowPass::narrowSections() noexcept { return kLowPass15kHz; }
const std::array<Df2Coefficients, 5>& CodecLowPass::wideSections() noexcept { return kLowPass18kHz; }

template <class Lane>
CodecLowPass::Outputs CodecLowPass::process (const Stereo& x) noexcept
{
    using Ops = LaneOps<Lane>;
    Outputs y {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane in = Ops::load (&x[c]);
        // Both cascades take the same input sample, so narrow and wide stay time-aligned and the
        // caller can switch between them.
        Ops::store (stepLanes (narrow, sectionsIn<Lane, kLowPass15kHz>, c, in), &y.narrow[c]);
        Ops::store (stepLanes (wide, sectionsIn<Lane, kLowPass18kHz>, c, in), &y.wide[c]);
    }
    return y;
}

// Instantiated for both lane types; LanePair steps the two channels in one pass with the same
// results.
template CodecLowPass::Outputs CodecLowPass::process<double> (const Stereo&) noexcept;
template CodecLowPass::Outputs CodecLowPass::process<LanePair> (const Stereo&) noexcept;
} // namespace tavrin
