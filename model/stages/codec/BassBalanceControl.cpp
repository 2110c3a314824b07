#include "BassBalanceControl.h"

#include "../../dsp/CrossoverDesign.h"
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
    const CrossoverCoefficients design = tuneCrossoverFilterCoefficients (kSplitHz, kSplitOrder, kModelSampleRate);
    for (std::size_t s = 0; s < lowPass.size(); ++s)
    {
        lowPass[s] = normalizedByA0 (design.lowPass[s]);
        highPass[s] = normalizedByA0 (design.highPass[s]);
    }
    polarity = design.polarity;

    if (! setUp)
    {
        lowBranch.reset();
        highBranch.reset();
        setUp = true;
    }
}

Stereo BassBalanceControl::process (const Stereo& x) noexcept
{
    const Stereo lo = lowBranch.process (lowPass, x);
    const Stereo hiRaw = highBranch.process (highPass, x);

    Stereo y {};
    for (int c = 0; c < kChannels; ++c)
    {
        const double hi = polarity * hiRaw[c];

        const double la = maxOf (std::abs (lo[c]), kBassLevelFloor);
        const double bassLevel = maxOf (bassLevelSlow[c].process (kLowPass033Hz, la), kBassPeakShare * la);

        const double lb = maxOf (std::abs (hi), kTrebleLevelFloor);
        const double trebleLevel = maxOf (trebleLevelSlow[c].process (kLowPass033Hz, lb), trebleLevelFast[c].process (kLowPass2Hz, lb));

        const double r = 1.0 + maxOf (0.0, bassLevel - trebleLevel);
        attenuation[c] = maxOf (kMinAttenuation, attenuationSmoother[c].process (kLowPass033Hz, r));

        y[c] = 0.5 * (lo[c] / attenuation[c] + hi);
    }
    return y;
}
} // namespace tavrin
