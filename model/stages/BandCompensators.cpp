#include "BandCompensators.h"

#include "../dsp/Lanes.h"
#include "../dsp/NanSafe.h"
#include "../NumericsInstance.h"

namespace tavrin
{
namespace
{
// Detector scaling of each band: -5 dB, -4.4 dB and +2 dB over the band's ceiling g_k.
constexpr double kDetectorGain = 0.5623413251903491 * 0.6 * 1.25893;
constexpr double ceilingOf (double bandTrim) noexcept { return 0.446684 * bandTrim * 1.5; }
constexpr std::array<double, kBands> kDetectorScale {
    kDetectorGain / ceilingOf (0.89), kDetectorGain / ceilingOf (0.7), kDetectorGain / ceilingOf (0.72),
    kDetectorGain / ceilingOf (0.65)
};

// Rise rate of each band's channel excess per sample (2000, 667, 571 and 333 samples).
constexpr std::array<double, kBands> kChannelExcessRise { 0.005 * 0.1, 0.005 * 0.3, 0.005 * 0.35, 0.005 * 0.6 };

// Band factor w_k = clamp(s_k * b, [0.1, 4]), b = 0.05 clamp(D, [0.5, 1]); band 1 has its own rule.
constexpr std::array<double, kBands> kBandScale { 0.0, 0.26, 0.15, 0.28 * 0.7 };
constexpr double kBandFactorMin = 0.1;
constexpr double kBandFactorMax = 4.0;

// Bass detector conditioning.
constexpr double kBassDetectorGain = 0.56234;
constexpr double kBassLoudThreshold = 0.1;   // 40 Hz high-pass output above this attenuates
constexpr double kBassLoudGain = 0.53;
constexpr OnePoleCoefficients kHighPass40Hz { 0.997388836167389, 0.9947776723347781 };

// Side-branch input: weights of the processed bands in the per-channel maximum.
constexpr std::array<double, kBands> kSideBranchWeight { 0.5, 1.0, 1.0, 1.0 };

// Group g of the eight band lanes (lane i = 2k + c is band k + 1, channel c) for a lane type V:
// lane g alone for double, otherwise the channels of N / 2 bands, loaded and stored as pairs.
template <class V>
struct BandLaneGroup;

template <>
struct BandLaneGroup<double>
{
    std::size_t lane;

    template <class StereoOf>
    double ofStereo (StereoOf stereoOf) const noexcept { return stereoOf (lane / kChannels)[lane % kChannels]; }
    template <class ValueOf>
    double ofBand (ValueOf valueOf) const noexcept { return valueOf (lane / kChannels); }
    template <class StereoOf>
    void store (double v, StereoOf stereoOf) const noexcept { stereoOf (lane / kChannels)[lane % kChannels] = v; }
    // f (k, c, value) for the lane's band k and channel c.
    template <class F>
    void forEachLane (double v, F f) const noexcept { f (lane / kChannels, lane % kChannels, v); }
};

template <std::size_t N>
struct BandLaneGroup<Lanes<N>>
{
    std::size_t group;

    std::size_t band (std::size_t p) const noexcept { return group * (N / kChannels) + p; }
    template <class StereoOf>
    Lanes<N> ofStereo (StereoOf stereoOf) const noexcept
    {
        return Lanes<N>::ofPairs ([&] (std::size_t p) { return stereoOf (band (p)); });
    }
    template <class ValueOf>
    Lanes<N> ofBand (ValueOf valueOf) const noexcept
    {
        return Lanes<N>::broadcastPairs ([&] (std::size_t p) { return valueOf (band (p)); });
    }
    template <class StereoOf>
    void store (const Lanes<N>& v, StereoOf stereoOf) const noexcept
    {
        v.storePairs ([&] (std::size_t p) -> Stereo& { return stereoOf (band (p)); });
    }
    template <class F>
    void forEachLane (const Lanes<N>& v, F f) const noexcept
    {
        for (std::size_t j = 0; j < N; ++j)
            f (band (j / kChannels), j % kChannels, v[j]);
    }
};

// Group g of the band lanes (lane k is band k + 1) for a band lane type B: band g alone for
// double, otherwise N bands from band g * N on.
template <class B>
struct BandGroup;

template <>
struct BandGroup<double>
{
    std::size_t band;

    template <class ValueOf>
    double of (ValueOf valueOf) const noexcept { return valueOf (band); }
    template <class ValueOf>
    void store (double v, ValueOf valueOf) const noexcept { valueOf (band) = v; }
};

template <std::size_t N>
struct BandGroup<Lanes<N>>
{
    std::size_t group;

    template <class ValueOf>
    Lanes<N> of (ValueOf valueOf) const noexcept
    {
        std::array<double, N> v;
        for (std::size_t j = 0; j < N; ++j)
            v[j] = valueOf (group * N + j);
        return Lanes<N>::of (v);
    }
    template <class ValueOf>
    void store (const Lanes<N>& v, ValueOf valueOf) const noexcept
    {
        for (std::size_t j = 0; j < N; ++j)
            valueOf (group * N + j) = v[j];
    }
};

// Three all-passes of coefficient 0.2 and the direct path scaled by 1.015, for every band.
const CompensatorEstimator::Config kEstimatorConfig = compensatorConfig (CompensatorParams {});
} // namespace

template <class Numerics>
void BasicBandCompensators<Numerics>::initialize() noexcept
{
    for (auto& f : channelFollowers)
        f.initialize();
    loudnessFlag.initialize();
    nextSideBranchInput = {};
}

template <class Numerics>
void BasicBandCompensators<Numerics>::process (const BandCompensatorInputs& in, FeedbackValues& feedback) noexcept
{
    const double b = 0.05 * clampTo (in.density, 0.5, 1.0);
    std::array<double, kBands> bandFactor {};
    bandFactor[0] = clampTo (0.75 * clampTo (0.4 * b, 0.001, 0.75), kBandFactorMin, kBandFactorMax);
    for (std::size_t k = 1; k < kBands; ++k)
        bandFactor[k] = clampTo (kBandScale[k] * b, kBandFactorMin, kBandFactorMax);

    // The side branch works on the input stored at the end of the previous step.
    const CompensatorShared shared { clampTo (2.0 * in.density, 0.45, 1.0),
                                     loudnessFlag.process (feedback.sideBranchInput, in.density, in.sampleCounter) };

    // Band 1: the 50 Hz detector high-pass, raised at low density and attenuated while the 40 Hz
    // content is loud.
    const double boostTrim = clampTo (4.0 - in.densityBoost * in.densityBoost, 1.0, 3.0);
    const Stereo loud = bassHighPass40Hz.process (kHighPass40Hz, in.processed[0]);
    Stereo bass {};
    for (std::size_t c = 0; c < kChannels; ++c)
        bass[c] = in.detector[0][c] * boostTrim * kBassDetectorGain * (loud[c] > kBassLoudThreshold ? kBassLoudGain : 1.0);

    measureLanes (in, bass, bandFactor, shared.overshootWeight);
    smoothBands (shared.loudnessFlag, feedback);

    // Followers of every band, after all measurements (they only feed later steps).
    stepFollowers (feedback);

    for (std::size_t c = 0; c < kChannels; ++c)
    {
        double m = kSideBranchWeight[0] * in.processed[0][c];
        for (std::size_t k = 1; k < kBands; ++k)
            m = maxOf (m, kSideBranchWeight[k] * in.processed[k][c]);
        nextSideBranchInput[c] = m;
    }
}

template <class Numerics>
void BasicBandCompensators<Numerics>::measureLanes (const BandCompensatorInputs& in, const Stereo& bass,
                                                    const std::array<double, kBands>& bandFactor,
                                                    double overshootWeight) noexcept
{
    const auto result = [this] (Stereo BandCompensator::*member) {
        return [this, member] (std::size_t k) -> Stereo& { return compensators[k].*member; };
    };
    for (std::size_t g = 0; g < lanes.size(); ++g)
    {
        const BandLaneGroup<Lane> group { g };
        CompensatorLaneIO<Lane> io;
        io.conditioned = group.ofStereo ([&] (std::size_t k) -> const Stereo& { return k == 0 ? bass : in.detector[k]; });
        io.scale = group.ofBand ([] (std::size_t k) { return kDetectorScale[k]; });
        io.levelTerm = group.ofBand ([&] (std::size_t k) { return in.levelTerm[k]; });
        io.bandFactor = group.ofBand ([&] (std::size_t k) { return bandFactor[k]; });

        measureCompensatorLane<Numerics> (lanes[g], io, kEstimatorConfig, overshootWeight);

        group.store (io.peak, result (&BandCompensator::peakEstimate));
        group.store (io.overshootDb, result (&BandCompensator::overshootDb));
        group.store (io.channelTerm, result (&BandCompensator::channelTerm));
        group.store (io.excessTerm, result (&BandCompensator::excessTerm));
        group.store (io.fast, result (&BandCompensator::fast));
    }
}

// After every band's channels are measured, and before the followers update the memories.
template <class Numerics>
void BasicBandCompensators<Numerics>::smoothBands (double loudnessFlag, FeedbackValues& feedback) noexcept
{
    for (std::size_t g = 0; g < bandLanes.size(); ++g)
    {
        const BandGroup<BandLane> group { g };
        CompensatorBandIO<BandLane> io;
        for (std::size_t c = 0; c < kChannels; ++c)
        {
            io.excessTerm[c] = group.of ([&] (std::size_t k) { return compensators[k].excessTerm[c]; });
            io.memory[c] = group.of ([&] (std::size_t k) { return channelFollowers[k].memory[c]; });
        }

        smoothCompensatorBand (bandLanes[g], io, loudnessFlag);

        group.store (io.excess, [&] (std::size_t k) -> double& { return compensators[k].excess; });
        group.store (io.excess, [&] (std::size_t k) -> double& { return feedback.bandExcess[k]; });
        group.store (io.slow, [&] (std::size_t k) -> double& { return compensators[k].slow; });
        group.store (io.flag, [&] (std::size_t k) -> double& { return compensators[k].flag; });
    }
}

template <class Numerics>
void BasicBandCompensators<Numerics>::stepFollowers (const FeedbackValues& feedback) noexcept
{
    for (std::size_t g = 0; g < lanes.size(); ++g)
    {
        const BandLaneGroup<Lane> group { g };
        const Lane fast = group.ofStereo ([&] (std::size_t k) { return compensators[k].fast; });
        const Lane channelTerm = group.ofStereo ([&] (std::size_t k) { return compensators[k].channelTerm; });
        const Lane excess = group.ofStereo ([&] (std::size_t k) { return feedback.channelExcess[k]; });
        const Lane rise = group.ofBand ([] (std::size_t k) { return kChannelExcessRise[k]; });
        Lane held = group.ofStereo ([&] (std::size_t k) {
            const auto& peak = channelFollowers[k].peak;
            return Stereo { peak[0].y, peak[1].y };
        });
        Lane memory, next;
        stepChannelFollower (fast, channelTerm, excess, rise, memory, held, next);
        group.store (memory, [&] (std::size_t k) -> Stereo& { return channelFollowers[k].memory; });
        group.store (next, [&] (std::size_t k) -> Stereo& { return channelFollowers[k].nextExcess; });
        group.forEachLane (held, [&] (std::size_t k, std::size_t c, double y) { channelFollowers[k].peak[c].y = y; });
    }
}

template <class Numerics>
void BasicBandCompensators<Numerics>::storeFeedback (FeedbackValues& feedback) const noexcept
{
    for (std::size_t k = 0; k < kBands; ++k)
        feedback.channelExcess[k] = channelFollowers[k].nextExcess;
    feedback.sideBranchInput = nextSideBranchInput;
}

template class BasicBandCompensators<TAVRIN_NUMERICS>;
} // namespace tavrin
