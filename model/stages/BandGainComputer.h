#pragma once

#include "../dsp/HoldReleaseFollower.h"
#include "../dsp/Lanes.h"
#include "../dsp/NanSafe.h"
#include "../dsp/OnePole.h"
#include "../dsp/Stereo.h"

#include <array>

namespace tavrin
{
// Values shared by the four band gain computers in one step.
struct BandGainShared
{
    double fallRate = 0.0;       // F1's fall rate per sample (from the occupancy)
    double holdWindow = 0.0;     // r_F: F2 holds while its input stays above holdWindow * F2
    double drive = 0.0;          // W, drive amount
    double densityBoost = 0.0;   // B
};

// One band's feedback values from the previous step.
struct BandGainFeedback
{
    double adaptation = 0.0;      // B_k
    double companion = 0.0;       // A_k
    double excess = 0.0;          // E_k
    Stereo channelExcess {};      // E_k,c
    double driveFeedback = 0.0;   // D_k
};

// Fixed character of one band's computer.
struct BandGainConfig
{
    double boostScale = 0.0;                // drive base c_k = max(1, boostScale * B)
    OnePoleCoefficients detectorHighPass;   // first-order high-pass of the processed band
};

// The state of one lane (one band, one channel) of a gain computer.
template <class V>
struct BandGainLane
{
    V f1 {};           // first follower F1
    V f2 {};           // second follower F2
    V levelW1 {};      // 250 Hz smoother state
    V detectorW1 {};   // detector high-pass state
};

// What one lane's step reads and produces.
template <class V>
struct BandGainLaneIO
{
    V x {};                        // in: max(E_k, E_k,c) + 0.5 * M_k
    V band {};                     // in: the band sample
    V drive {};                    // in: drive_k
    V highPassK {}, highPassP {};  // in: the detector high-pass coefficients
    V gain {}, processed {}, detector {};   // out
};

namespace band_gain
{
constexpr double kFirstFollowerRiseRate = 0.000015; // about 1.4 s
constexpr double kFirstFollowerRelease = 0.00001;   // release target, a fraction of the input
constexpr double kFirstFollowerRateThreshold = 0.1;
constexpr double kFirstFollowerTargetThreshold = 0.101;
constexpr double kFirstFollowerWeight = 0.891251;   // F1 in T (-1 dB)
constexpr double kSecondFollowerRate = 0.00004167;  // 0.5 s, both directions
constexpr double kSecondFollowerThreshold = 0.0001;
constexpr double kSecondFollowerTargetThreshold = 0.000101;
constexpr double kSecondFollowerWeight = 0.68;      // F2 in the level

// 250 Hz bilinear low-pass on the level.
constexpr OnePoleCoefficients kLevelSmoother250Hz { 0.016100455534600336, 0.9677990889307994 };
} // namespace band_gain

// gain = 1 - smoothed level, never below 0 (a level of 1 or more closes the band completely).
template <class V>
constexpr V gainFromLevel (const V& smoothedLevel) noexcept
{
    return atLeast (V (1.0) - smoothedLevel, V (0.0));
}

// One step of a gain computer's lane, over a lane type V (double, or Lanes<N> for N lanes at once):
//   F1: split hold-release follower of max(x, 0) (rise 0.000015, falls at fallRate towards 0.00001 x)
//   T = max(0.891251 F1, x);  F2 rises towards T, holds while T > holdWindow * F2, else decays
//   gain = max(0, 1 - LP250(max(0.68 F2, T)));  processed = band * gain * drive
//   detector = HP(processed)
template <class V>
void stepBandGainLane (BandGainLane<V>& s, BandGainLaneIO<V>& io, double fallRate, double holdWindow) noexcept
{
    using namespace band_gain;
    const V zero (0.0);

    const SplitHoldReleaseRule firstRule { kFirstFollowerRateThreshold, kFirstFollowerTargetThreshold,
                                           kFirstFollowerRiseRate, kFirstFollowerRelease, fallRate };
    s.f1 = splitHoldReleaseStep (firstRule, s.f1, atLeast (io.x, zero));

    // T follows the excess at once; F1 only lifts it slowly.
    const V t = maxOf (V (kFirstFollowerWeight) * s.f1, io.x);
    const V tPos = atLeast (t, zero);

    // F2 rises towards T, holds while T stays within the window above holdWindow * F2, and
    // decays towards 0 once T falls below that window.
    const V rise = atLeast (tPos - s.f2, zero);
    const V hold = atLeast (tPos - V (holdWindow) * s.f2, zero);
    const V rate2 = whereGreater (rise, V (kSecondFollowerThreshold), V (kSecondFollowerRate),
                                  whereGreater (hold, V (kSecondFollowerThreshold), zero, V (kSecondFollowerRate)));
    const V target2 = whereGreater (rise, V (kSecondFollowerTargetThreshold), tPos, zero);
    s.f2 = s.f2 + rate2 * (target2 - s.f2);

    const V level = maxOf (V (kSecondFollowerWeight) * s.f2, t);
    const V w = V (kLevelSmoother250Hz.k) * level + V (kLevelSmoother250Hz.p) * s.levelW1;
    const V smoothed = w + s.levelW1;
    s.levelW1 = w;
    io.gain = gainFromLevel (smoothed);
    io.processed = io.band * io.gain * io.drive;

    const V h = io.highPassK * io.processed + io.highPassP * s.detectorW1;
    io.detector = h - s.detectorW1;
    s.detectorW1 = h;
}

// Gain computer of one band: the part of its step shared by both channels (level term and drive
// factor) and the results of the last step. Its channels' followers, smoother and high-pass step
// as lanes in BandGainComputers.
struct BandGainComputer
{
    // Sets levelTerm and driveFactor from the feedback.
    void prepare (const BandGainConfig& config, const BandGainShared& shared, const BandGainFeedback& feedback) noexcept;

    // The input of channel c's followers: max(E_k, E_k,c) + 0.5 * M_k (after prepare()).
    double followerInput (const BandGainFeedback& feedback, std::size_t c) const noexcept
    {
        return maxOf (feedback.excess, feedback.channelExcess[c]) + 0.5 * levelTerm;
    }

    // Results of the last step, read by the later stages.
    Stereo processed {};      // band * gain * drive: the band that goes on to the band sum
    Stereo detector {};       // processed band through the detector high-pass (compensator input)
    Stereo gain {};           // gain per channel, 0 ... 1 (the side-chain meters take the smaller)
    double levelTerm = 0.0;   // M_k, the band's level term (the compensator reads 0.5 * M_k)
    double driveFactor = 0.0; // drive_k, shared by both channels
};
} // namespace tavrin
