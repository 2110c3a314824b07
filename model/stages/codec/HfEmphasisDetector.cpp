/*
 * Adds a small noise term, high-passes at 350 Hz and removes what a 20 Hz low-pass of that still
 * holds, then divides by an envelope of the louder channel shared by both. The normalised signal
 * is weighted by a one-pole high-pass plus a 54-times band-pass, band-limited, scaled, and turned
 * into per-channel peaks by an all-pass estimator. Followers persist between calls and are
 * returned. reset() clears the envelope, peak state and followers but not the filters.
 */
#include "HfEmphasisDetector.h"

#include "../../dsp/LaneSections.h"
#include "../../dsp/NanSafe.h"
#include "../../dsp/StereoMath.h"

#include <cmath>

namespace tavrin
{
namespace
{
// With noise in [-1, 1] the added term stays within plus or minus 1e-6.
constexpr double kNoiseAmount = 0.1 * 0.00001;

constexpr std::array<Df2Coefficients, 1> kHighPass350Hz { Df2Coefficients::butterworthHighPass (0.9681229787301855, 1.9352295547066953, -0.9372623602140466) };

// Sixth-order elliptic low-pass: 0.1 dB ripple to 20 Hz, 60 dB down above about 30 Hz.
constexpr std::array<Tdf2Coefficients, 3> kLowPass20Hz {{
    { 0.00099742650487488, -0.001994576327422799, 0.0009974265048748802, -1.996966921746864, 0.9969703848303482 },
    { 1.0, -1.9999582534323963, 0.9999999999999987, -1.9982307614714991, 0.9982385159591015 },
    { 1.0, -1.9999750408954484, 0.9999999999999999, -1.9994687437776628, 0.9994796034101068 },
}};

constexpr double kNormaliserFloor = 0.1;
constexpr AttackReleaseRates kNormaliserRates { 0.00008333 * 1.0, 0.000002 * 1.0 };

// Two resonant sections, y = w - w2, together a band-pass from about 15 to 22 kHz.
constexpr std::array<Df2Coefficients, 2> kBandPass15To22kHz {{
    { 0.35400255452967727, -1.6645463116215296, -0.7400194944571252, 0.0, -1.0 },
    { 0.35400255452967727, -0.6658763706853071, -0.3800465558588653, 0.0, -1.0 },
}};
constexpr double kBandPassWeight = 54.0;

constexpr OnePoleCoefficients kHighPass10kHz { 0.5658262487936979, 0.13165249758739586 };

// 10th-order elliptic low-pass: flat within 0.15 dB to 14.5 kHz, 77 dB down above 15.5 kHz.
constexpr std::array<Df2Coefficients, 5> kLowPass14kHz {{
    Df2Coefficients::elliptic (0.9736447823803419, -0.5460846734398478, -0.8871895878003236, 0.9794393158075055),
    Df2Coefficients::elliptic (1.0850963124554234, -0.3128121408646755, -0.7408981669413601, 1.1820652122253426),
    Df2Coefficients::elliptic (1.2992264554215824, 0.12215866426548654, -0.4821007956184279, 1.543559501628821),
    Df2Coefficients::elliptic (2.881646342250006, 0.6268917214135434, -0.18510113505675352, 1.9313396421904054),
    Df2Coefficients::elliptic (0.006444347647154903, -0.6469316737690631, -0.968502431581275, 0.8966389943870344),
}};
constexpr double kEmphasisGain = 63.09;

// Seven all-passes of coefficient 0.057; the direct input counts 1.015 times, the last stage 1.007 times.
constexpr AllPassPeakEstimator<kHfPeakStages>::Config makePeakCoefficients()
{
    AllPassPeakEstimator<kHfPeakStages>::Config c {};
    for (std::size_t i = 0; i < kHfPeakStages; ++i)
    {
        // The clamp keeps each coefficient in [0, 0.999999999]; 0.057 passes unchanged.
        c.coefficient[i] = clampTo (0.057 * 1.0, 0.0, 0.999999999);
        c.outputGain[i] = 1.0;
    }
    c.outputGain[kHfPeakStages - 1] = 1.007;
    c.directGain = 1.015;
    return c;
}
constexpr auto kPeakEstimator = makePeakCoefficients();

// Followers jump to peak + 1 and leak 0.9 % of their value per sample.
constexpr double kFollowerOffset = 1.0;
constexpr double kFollowerLeak = 0.009;
} // namespace

const std::array<Tdf2Coefficients, 3>& HfEmphasisDetector::lowPass20HzSections() noexcept { return kLowPass20Hz; }

template <class Lane>
Stereo HfEmphasisDetector::process (const Stereo& x, double noise) noexcept
{
    using Ops = LaneOps<Lane>;
    const Lane noiseTerm = Ops::broadcast (kNoiseAmount * noise);
    Stereo h {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane above350Hz = stepLanes (highPass350Hz, sectionsIn<Lane, kHighPass350Hz>, c, Ops::load (&x[c]) + noiseTerm);
        // Subtracting the 20 Hz low-pass of the high-passed signal leaves its content above about
        // 20 Hz.
        Ops::store (above350Hz - stepLanes (lowPass20Hz, sectionsIn<Lane, kLowPass20Hz>, c, above350Hz), &h[c]);
    }

    // Twice the larger magnitude, floored at 0.1: channels 0.3 and -0.4 give 0.8, silence gives
    // 0.1.
    const double level = maxOf (kNormaliserFloor, 2.0 * largerMagnitude (h));
    // One envelope for both lanes keeps the channels' relative levels after the division.
    const Lane envelope = Ops::broadcast (normaliser.process (kNormaliserRates, level));

    Stereo emphasis {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane u = Ops::load (&h[c]) / envelope;
        const Lane bp = stepLanes (bandPass, sectionsIn<Lane, kBandPass15To22kHz>, c, u);
        const Lane weighted = highPass10kHz.highPass (sectionsIn<Lane, kHighPass10kHz>, c, u) + kBandPassWeight * bp;
        Ops::store (kEmphasisGain * stepLanes (lowPass14kHz, sectionsIn<Lane, kLowPass14kHz>, c, weighted), &emphasis[c]);
    }

    // The peak estimator state carries over between calls and is cleared by reset().
    const Stereo p = stereoPeakStep<Lane> (peak, kPeakEstimator, emphasis);
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane e = Ops::load (&followers[c]);
        // rise lifts the follower straight to peak + 1 when that is higher. Example: follower 2,
        // peak 1.5 gives 2 + 0.5 - 0.018 = 2.482; with peak 0.5 the follower decays to 1.982.
        const Lane rise = greaterLane (Ops::load (&p[c]) + Ops::broadcast (kFollowerOffset) - e, Ops::broadcast (0.0));
        Ops::store (e + rise - kFollowerLeak * e, &followers[c]);
    }
    return followers;
}

template Stereo HfEmphasisDetector::process<double> (const Stereo&, double) noexcept;
template Stereo HfEmphasisDetector::process<LanePair> (const Stereo&, double) noexcept;

void HfEmphasisDetector::reset() noexcept
{
    normaliser.reset();
    peak.state = {};
    followers = {};
}
} // namespace tavrin
