#pragma once

#include "../dsp/AllPassPeakEstimator.h"
#include "../dsp/HoldReleaseFollower.h"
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

// One band compensator after its band-specific conditioning: 5 Hz high-pass, scaling, peak
// estimate, overshoot in dB and the excess values that turn the band down at the next step.
template <class Numerics>
class BasicBandCompensator
{
public:
    // levelTerm: M_k of the band's gain computer; bandFactor: w_k; memories: m_k,c of the
    // previous step. Returns E_k.
    double measure (const Stereo& conditioned, double scale, double levelTerm, double bandFactor,
                    const Stereo& memories, const CompensatorShared& shared) noexcept;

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
    StereoOnePoleHighPass highPass5Hz;
    CompensatorEstimator estimator;
    OnePoleLowPass excessSmoother;
    StereoOnePoleLowPass fastSmoother;
    OnePoleLowPass slowSmoother;
    OnePoleLowPass flagSmoother;
};

using BandCompensator = BasicBandCompensator<ExactNumerics>;
} // namespace tavrin
