#pragma once

#include "../dsp/HoldReleaseFollower.h"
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

// Gain computer of one band: turns the fed-back excess into a gain per channel through two
// asymmetric followers and a 250 Hz smoother, then applies gain and drive to the band.
class BandGainComputer
{
public:
    // Resets both followers; the smoother and the high-pass keep their states.
    void initialize() noexcept;

    void process (const BandGainConfig& config, const Stereo& band, const BandGainShared& shared,
                  const BandGainFeedback& feedback) noexcept;

    // Results of the last step, read by the later stages.
    Stereo processed {};      // band * gain * drive: the band that goes on to the band sum
    Stereo detector {};       // processed band through the detector high-pass (compensator input)
    Stereo gain {};           // gain per channel, 0 ... 1 (the side-chain meters take the smaller)
    double levelTerm = 0.0;   // M_k, the band's level term (the compensator reads 0.5 * M_k)
    double driveFactor = 0.0; // drive_k, shared by both channels

    Stereo firstFollower() const noexcept { return { f1[0].y, f1[1].y }; }
    Stereo secondFollower() const noexcept { return f2; }

private:
    std::array<HoldReleaseFollower, kChannels> f1 {};
    Stereo f2 {};
    StereoOnePoleLowPass levelSmoother;
    StereoOnePoleHighPass detectorHighPass;
};

// gain = 1 - smoothed level, never below 0 (a level of 1 or more closes the band completely).
constexpr double gainFromLevel (double smoothedLevel) noexcept
{
    return clampTo (1.0 - smoothedLevel, 0.0, kInfinity);
}
} // namespace tavrin
