/*
 * Splits each channel with a designed crossover into a low and a high branch, tracks each branch's
 * level with one-pole smoothers, and divides the low branch by a smoothed ratio before summing.
 * initialize() must run before process(): it fills the section coefficients, their lane-pair
 * copies and the in-use counts, and clears the branch states only on its first call. process()
 * also writes the per-channel factor into attenuation.
 */
#include "BassBalanceControl.h"

#include "../../dsp/CrossoverDesign.h"
#include "../../dsp/LaneSections.h"
#include "../../dsp/NanSafe.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr double kSplitHz = 100.0;
constexpr double kSplitOrder = 2.0;

constexpr OnePoleCoefficients kLowPass033Hz { 2.1597983013842977e-05, 0.9999568040339722 };
constexpr OnePoleCoefficients kLowPass2Hz { 0.00013088256215979698, 0.9997382348756805 };

constexpr double kBassLevelFloor = 0.00001;
constexpr double kTrebleLevelFloor = 0.1;
constexpr double kBassPeakShare = 0.7;
// The smoothed factor starts from 0 after construction; it is never allowed to boost the bass.
constexpr double kMinAttenuation = 1.0;
} // namespace

void BassBalanceControl::initialize() noexcept
{
    // Each designed section goes through normalizedByA0 before it is stored and used by the
    // cascades.
    const CrossoverCoefficients design = tuneCrossoverFilterCoefficients (kSplitHz, kSplitOrder, kModelSampleRate);
    for (std::size_t s = 0; s < lowPass.size(); ++s)
    {
        lowPass[s] = normalizedByA0 (design.lowPass[s]);
        highPass[s] = normalizedByA0 (design.highPass[s]);
    }
    // The in-use counts let a policy that skips pass-through sections stop early; otherwise all
    // four sections run.
    lowPassInUse = sectionsBeforePassThrough (lowPass);
    highPassInUse = sectionsBeforePassThrough (highPass);
    lowPassPairs = inLanes<LanePair> (lowPass);
    highPassPairs = inLanes<LanePair> (highPass);
    // polarity multiplies the high branch in process(), so the branches sum with the sign the
    // design returns.
    polarity = design.polarity;

    // Only the first call clears the branch states; later calls replace the coefficients while the
    // filter history carries on.
    if (! setUp)
    {
        lowBranch.reset();
        highBranch.reset();
        setUp = true;
    }
}

template <class Numerics>
Stereo BassBalanceControl::process (const Stereo& x) noexcept
{
    using Lane = typename Numerics::Lane;
    using Ops = LaneOps<Lane>;
    const bool skips = Numerics::kSkipsPassThroughSections;
    const std::size_t lowSections = skips ? lowPassInUse : lowPass.size();
    const std::size_t highSections = skips ? highPassInUse : highPass.size();
    Stereo y {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane in = Ops::load (&x[c]);
        const Lane lo = stepLanes (lowBranch, coefficientsFor<Lane> (lowPass, lowPassPairs), c, in, lowSections);
        const Lane hi = polarity * stepLanes (highBranch, coefficientsFor<Lane> (highPass, highPassPairs), c, in, highSections);

        // Floors and limits are non-zero constants: a packed max picks the same values.
        const Lane la = greaterLane (Ops::abs (lo), Ops::broadcast (kBassLevelFloor));
        // The slow smoothing is never allowed below 70 % of the instant magnitude, so a sudden
        // bass rise counts at once.
        const Lane bassLevel = Ops::larger (bassLevelSlow.lowPass (sectionsIn<Lane, kLowPass033Hz>, c, la), kBassPeakShare * la);

        const Lane lb = greaterLane (Ops::abs (hi), Ops::broadcast (kTrebleLevelFloor));
        // The larger of the 0.33 Hz and 2 Hz smoothings lets the treble level rise quickly and
        // hold.
        const Lane trebleLevel = Ops::larger (trebleLevelSlow.lowPass (sectionsIn<Lane, kLowPass033Hz>, c, lb),
                                              trebleLevelFast.lowPass (sectionsIn<Lane, kLowPass2Hz>, c, lb));

        // Example: bass 0.5 and treble 0.2 give r = 1.3. In silence the floors give 0.00001 - 0.1
        // < 0, so r = 1.
        const Lane r = Ops::broadcast (1.0) + greaterLane (bassLevel - trebleLevel, Ops::broadcast (0.0));
        // Floored at 1, the factor only ever divides the low branch down.
        const Lane a = greaterLane (attenuationSmoother.lowPass (sectionsIn<Lane, kLowPass033Hz>, c, r), Ops::broadcast (kMinAttenuation));
        Ops::store (a, &attenuation[c]);

        Ops::store (0.5 * (lo / a + hi), &y[c]);
    }
    return y;
}

template Stereo BassBalanceControl::process<ExactNumerics> (const Stereo&) noexcept;
template Stereo BassBalanceControl::process<FastNumerics> (const Stereo&) noexcept;
} // namespace tavrin
