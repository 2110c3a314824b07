#pragma once

#include "../dsp/AllPassPeakEstimator.h"
#include "../dsp/HoldReleaseFollower.h"
#include "../dsp/Lanes.h"
#include "../dsp/OnePole.h"
#include "../dsp/Stereo.h"
#include "../Numerics.h"

#include <array>
#include <cstddef>

namespace tavrin
{
// Values shared by the four band measurements of one step.
struct CompensatorShared
{
    double overshootWeight = 0.0;   // K = clamp(2 D, [0.45, 1])
    double loudnessFlag = 0.0;      // F of the side branch, 0 or 1
};

namespace channel_followers
{
constexpr double kOverLevel = 10.0;        // memory after a channel term above the threshold
constexpr double kUnderLevel = 1e-9;       // memory otherwise
constexpr double kMemoryThreshold = 2.0;
constexpr double kPeakGain = 5.0;
constexpr SplitHoldReleaseRule kPeakRule { 0.1, 0.101, 1.0, 0.00001, 0.0005 };   // 2000-sample release
constexpr double kExcessThreshold = 0.1;
constexpr double kHeldDecayRate = 0.0000005;   // while H shows a fresh excess above 1
constexpr double kDecayRate = 0.00005;         // 20000 samples
constexpr double kPeakHoldLevel = 1.0;
} // namespace channel_followers

// One lane (one band, one channel) of the channel followers over a lane type V (double, or
// Lanes<N>): from the fast excess, the channel term v_c and the stored channel excess E_k,c,
// updates the memory m_k,c and the peak follower H and proposes the next channel excess.
template <class V>
inline void stepChannelFollower (const V& fast, const V& channelTerm, const V& excess, const V& riseRate,
                          V& memory, V& held, V& nextExcess) noexcept
{
    using namespace channel_followers;
    const V zero (0.0);
    memory = whereGreater (channelTerm, V (kMemoryThreshold), V (kOverLevel), V (kUnderLevel));
    const V above = atLeast (fast - excess, zero);
    held = splitHoldReleaseStep (kPeakRule, held, V (kPeakGain) * above);
    // The channel excess climbs towards the fast excess while that is more than 0.1 above it,
    // and otherwise decays, almost not at all while H shows a fresh excess.
    const V target = whereGreater (above, V (kExcessThreshold), fast, zero);
    const V diff = target - excess;
    const V rate = whereGreater (diff, V (kExcessThreshold), riseRate,
                                 whereGreater (held, V (kPeakHoldLevel), V (kHeldDecayRate), V (kDecayRate)));
    nextExcess = excess + rate * diff;
}

// Per-channel followers of one band: the memory, the peak follower H and the channel excess.
// The new channel excess is only proposed here; the model stores it at the end of the step.
struct ChannelFollowers
{
    Stereo memory {};          // m_k,c: 10 after a channel term above 2, else 1e-9
    std::array<HoldReleaseFollower, kChannels> peak {};   // H_k,c: jumps to a fresh excess, decays with 2000 samples
    Stereo nextExcess {};      // E_k,c for the next step

    // fast: this step's fast excess; channelTerm: v_c; excess: E_k,c stored at the previous step;
    // riseRate: the band's rate while the channel excess climbs.
    void update (const Stereo& fast, const Stereo& channelTerm, const Stereo& excess, double riseRate) noexcept;

    void initialize() noexcept;
};

namespace band_compensator
{
constexpr OnePoleCoefficients kHighPass5Hz { 0.9996728578106041, 0.9993457156212082 };
constexpr OnePoleCoefficients kSlowSmoother { 4.5812793988656474e-05, 0.9999083744120226 };    // 0.7 Hz
constexpr OnePoleCoefficients kFlagSmoother { 6.544556364111284e-05, 0.9998691088727178 };     // 1 Hz
constexpr OnePoleCoefficients kExcessSmoother { 0.00013088256215979698, 0.9997382348756805 };  // 2 Hz
constexpr OnePoleCoefficients kFastSmoother { 0.031698896003969315, 0.9366022079920615 };      // 500 Hz

constexpr double kOvershootOffsetDb = 1.0;
constexpr double kChannelTermFloor = 0.1;
constexpr double kChannelTermThreshold = 0.5;
constexpr double kOverLevel = 10.0;        // selected level after an overshoot
constexpr double kUnderLevel = 1e-9;       // selected level otherwise
constexpr double kLevelTermShare = 0.5;    // the share of M_k that the gain computer adds
constexpr double kLevelTermOffset = 0.75;  // of that share, subtracted again
constexpr double kExcessFloor = 0.00000316;
constexpr double kSlowFloor = 0.0001;
constexpr double kFlagHigh = 1.0;
constexpr double kFlagLow = 0.001;

// o = 20 log10(peak) for a peak of at least 1. log10(1) is exactly 0, so a lane at 1 needs no
// logarithm; lanes skip it per pair when both are at 1.
template <class Numerics>
inline double overshootDecibels (double peak) noexcept
{
    return peak == 1.0 ? 0.0 : 20.0 * Numerics::log10 (peak);
}

template <class Numerics, std::size_t N>
inline Lanes<N> overshootDecibels (const Lanes<N>& peak) noexcept
{
    return Lanes<N>::map ([&] (std::size_t i) {
        const LanePair p = peak.pairs[i];
        return p.first() == 1.0 && p.second() == 1.0 ? LanePair::broadcast (0.0) : 20.0 * Numerics::log10 (p);
    });
}
} // namespace band_compensator

// The state of one lane (one band, one channel) of a band compensator.
template <class V>
struct CompensatorLane
{
    V highPassW1 {};                                             // 5 Hz high-pass
    std::array<V, CompensatorEstimator::kStages> estimator {};   // all-pass states of the peak estimator
    V fastW1 {};                                                 // 500 Hz smoother
};

// What one lane's measurement reads and produces.
template <class V>
struct CompensatorLaneIO
{
    V conditioned {};   // in: the band after its band-specific conditioning
    V scale {};         // in: the band's detector scaling
    V levelTerm {};     // in: M_k of the band's gain computer
    V bandFactor {};    // in: w_k
    V peak {}, overshootDb {}, channelTerm {}, excessTerm {}, fast {};   // out: p_c, o_c, v_c, q_c, fast
};

// One lane's measurement over a lane type V (double, or Lanes<N> for N lanes at once):
//   5 Hz high-pass, scaling, peak estimate p, o = 20 log10(max(1, p)),
//   v = max(0.1, (o - 1) K),  q = max(0.00000316, max(s, (v > 0.5 ? 10 : 1e-9) w_k) - 0.75 s), s = 0.5 M_k,
//   fast = LP500(q).
template <class Numerics, class V>
inline void measureCompensatorLane (CompensatorLane<V>& s, CompensatorLaneIO<V>& io,
                                    const CompensatorEstimator::Config& estimator, double overshootWeight) noexcept
{
    using namespace band_compensator;
    const V highPassed = onePoleHighPassStep (kHighPass5Hz, s.highPassW1, io.conditioned);
    io.peak = allPassPeakStep (estimator, s.estimator, highPassed * io.scale);
    // max(1, p) with a NaN estimate taken as 1, in one max.
    io.overshootDb = overshootDecibels<Numerics> (greaterOf (io.peak, V (1.0)));
    io.channelTerm = atLeast ((io.overshootDb - V (kOvershootOffsetDb)) * V (overshootWeight), V (kChannelTermFloor));
    const V selected = whereGreater (io.channelTerm, V (kChannelTermThreshold), V (kOverLevel), V (kUnderLevel)) * io.bandFactor;
    const V share = V (kLevelTermShare) * io.levelTerm;
    io.excessTerm = atLeast (maxOf (share, selected) - V (kLevelTermOffset) * share, V (kExcessFloor));
    io.fast = onePoleLowPassStep (kFastSmoother, s.fastW1, io.excessTerm);
}

// The per-band smoothers of a band compensator, over a band lane type B (double, or Lanes<N> for
// N bands at once).
template <class B>
struct CompensatorBand
{
    B excessW1 {};   // 2 Hz smoother
    B slowW1 {};     // 0.7 Hz smoother
    B flagW1 {};     // 1 Hz smoother
};

template <class B>
struct CompensatorBandIO
{
    B excessTerm[kChannels] {};   // in: q_L, q_R
    B memory[kChannels] {};       // in: m_k,L, m_k,R of the previous step
    B excess {}, slow {}, flag {};   // out: E_k, slow, flag
};

//   E_k = LP2(max(q_L, q_R)),  slow = LP0.7(max(0.0001, max(m_L, m_R))),  flag = LP1(F > 0.5 ? 1 : 0.001)
template <class B>
inline void smoothCompensatorBand (CompensatorBand<B>& s, CompensatorBandIO<B>& io, double loudnessFlag) noexcept
{
    using namespace band_compensator;
    io.excess = onePoleLowPassStep (kExcessSmoother, s.excessW1, maxOf (io.excessTerm[0], io.excessTerm[1]));
    io.slow = onePoleLowPassStep (kSlowSmoother, s.slowW1, atLeast (maxOf (io.memory[0], io.memory[1]), B (kSlowFloor)));
    io.flag = onePoleLowPassStep (kFlagSmoother, s.flagW1, B (loudnessFlag > 0.5 ? kFlagHigh : kFlagLow));
}

// Results of one band compensator's last step. Its channels are measured as lanes of the band
// compensators and its own smoothers step as band lanes there, both with their states in lane order.
struct BandCompensator
{
    Stereo peakEstimate {};   // p_c
    Stereo overshootDb {};    // o_c = 20 log10(max(1, p_c)), read by the band adaptation rule
    Stereo channelTerm {};    // v_c
    Stereo excessTerm {};     // q_c
    double excess = 0.0;      // E_k, 2 Hz smoothing of max(q_L, q_R)
    Stereo fast {};           // 500 Hz smoothing of q_c
    double slow = 0.0;        // 0.7 Hz smoothing of the memories, read by the band adaptation rule
    double flag = 0.0;        // 1 Hz smoothing of the loudness flag, read by the band adaptation rule
};
} // namespace tavrin
