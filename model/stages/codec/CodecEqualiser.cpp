/*
 * Designs two fixed peaking cuts once and then runs them as one two-section cascade on both
 * channels. initialize() sets each design's bandwidth, pushes one silent sample through the
 * parametric EQ routine so the designs hold coefficients, copies those normalised into the cascade
 * and its lane-pair form, and clears the cascade.
 */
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

    // A first step through the blocks takes the settings and designs the sections.
    const Stereo silence {};
    Q7s_DSP_SingleBandParametricEQ (lowCut, silence, kLowCutCentreHz, kCutGainDb, kLowCutBandwidthHz);
    Q7s_DSP_SingleBandParametricEQ (presenceCut, silence, kPresenceCutCentreHz, kCutGainDb, kPresenceCutBandwidthHz);
    sections = { normalizedByA0 (lowCut.coefficients()), normalizedByA0 (presenceCut.coefficients()) };
    sectionPairs = inLanes<LanePair> (sections);
    // The cascade starts from zero state after every initialize().
    cuts.reset();
}

template <class Lane>
Stereo CodecEqualiser::process (const Stereo& x) noexcept
{
    using Ops = LaneOps<Lane>;
    const auto& coefficients = coefficientsFor<Lane> (sections, sectionPairs);
    Stereo y {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
        Ops::store (stepLanes (cuts, coefficients, c, Ops::load (&x[c])), &y[c]);
    return y;
}

template Stereo CodecEqualiser::process<double> (const Stereo&) noexcept;
template Stereo CodecEqualiser::process<LanePair> (const Stereo&) noexcept;
} // namespace tavrin
