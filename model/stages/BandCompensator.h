#pragma once

#include "../dsp/AllPassPeakEstimator.h"
#include "../dsp/HoldReleaseFollower.h"
#include "../dsp/Lanes.h"
#include "../dsp/OnePole.h"
#include "../dsp/Stereo.h"
#include "../Numerics.h"

#include <array>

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
void stepChannelFollower (const V& fast, const V& channelTerm, const V& excess, const V& riseRate,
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

// The state of one lane (one band, one channel) of a band compensator.
template <class V>
struct CompensatorLane
{
    V highPassW1 {};                                    // 5 Hz high-pass
    std::array<V, CompensatorEstimator::kStages> estimator {};   // all-pass states of the peak estimator
    V fastW1 {};                                        // 500 Hz smoother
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

// One band compensator after its band-specific conditioning: 5 Hz high-pass, scaling, peak
// estimate, overshoot in dB and the excess values that turn the band down at the next step.
// The band's channels are measured as lanes of the band compensators (measureLanes, state in
// lane order there); the band's own smoothers (excess, slow, flag) step in smoothBand.
template <class Numerics>
class BasicBandCompensator
{
public:
    using Lane = LanesOf<Numerics::kBandLaneWidth>;

    // Per lane: the high-pass, scaling, peak estimate, o_c, v_c, q_c and the 500 Hz smoothing of q_c.
    static void measureLanes (CompensatorLane<Lane>& state, CompensatorLaneIO<Lane>& io, double overshootWeight) noexcept;

    // After the band's channel results are set: the band's smoothers. memories: m_k,c of the
    // previous step. Returns E_k.
    double smoothBand (const Stereo& memories, const CompensatorShared& shared) noexcept;

    // Results of the last step.
    Stereo peakEstimate {};   // p_c
    Stereo overshootDb {};    // o_c = 20 log10(max(1, p_c)), read by the band adaptation rule
    Stereo channelTerm {};    // v_c
    Stereo excessTerm {};     // q_c
    double excess = 0.0;      // E_k, 2 Hz smoothing of max(q_L, q_R)
    Stereo fast {};           // 500 Hz smoothing of q_c
    double slow = 0.0;        // 0.7 Hz smoothing of the memories, read by the band adaptation rule
    double flag = 0.0;        // 1 Hz smoothing of the loudness flag, read by the band adaptation rule

private:
    OnePoleLowPass excessSmoother;
    OnePoleLowPass slowSmoother;
    OnePoleLowPass flagSmoother;
};

using BandCompensator = BasicBandCompensator<ExactNumerics>;
} // namespace tavrin
