#pragma once

#include "../Bands.h"
#include "../FeedbackValues.h"
#include "BandCompensator.h"
#include "LoudnessFlag.h"

#include <array>
#include <cstdint>

namespace tavrin
{
// What the band compensators take from the gain computers and the detector stage in one step.
struct BandCompensatorInputs
{
    std::array<Stereo, kBands> processed {};   // processed bands (band * gain * drive)
    std::array<Stereo, kBands> detector {};    // processed bands through their detector high-pass
    std::array<double, kBands> levelTerm {};   // M_k of each gain computer
    double density = 0.0;                      // D
    double densityBoost = 0.0;                 // B
    uint32_t sampleCounter = 0;                // time base of the side branch's sawtooth
};

// Stage 6: per band, a peak measurement of a high-passed, scaled copy of the processed band and
// the excess values that the gain computers read at the next step. The audio is not changed.
// The bands' channels are measured as lanes (lane 2k + c is band k + 1, channel c), as many at
// once as the numeric policy packs, their states kept in that lane order between steps.
template <class Numerics>
class BasicBandCompensators
{
public:
    // Clears the followers and the pending feedback values; smoother, filter and estimator
    // states keep running. The weighting filter of the side branch is reloaded.
    void initialize() noexcept;

    // Writes the band excess values E_k into the feedback record at their position in the step.
    void process (const BandCompensatorInputs& in, FeedbackValues& feedback) noexcept;

    // End of step: stores the channel excess values and the side-branch input for the next step.
    void storeFeedback (FeedbackValues& feedback) const noexcept;

    // Per band (index 0 = band 1): overshoot in dB per channel, excess, fast, slow and flag
    // values of the last step.
    const BandCompensator& band (std::size_t k) const noexcept { return compensators[k]; }

    // Per band: memories, peak followers and the proposed channel excess of the last step.
    const ChannelFollowers& followers (std::size_t k) const noexcept { return channelFollowers[k]; }

    // Side branch: loudness reading and flag of the last step.
    const LoudnessFlag& loudness() const noexcept { return loudnessFlag; }

private:
    static constexpr std::size_t kWidth = Numerics::kBandLaneWidth;
    static constexpr std::size_t kLanes = kBands * kChannels;
    static_assert (kLanes % kWidth == 0, "the lanes split into whole groups");
    using Lane = LanesOf<kWidth>;
    // The per-band smoothers step half as many lanes at once: one per band.
    static constexpr std::size_t kBandWidth = kWidth < kChannels ? 1 : kWidth / kChannels;
    using BandLane = LanesOf<kBandWidth>;

    void measureLanes (const BandCompensatorInputs& in, const Stereo& bass, const std::array<double, kBands>& bandFactor,
                       double overshootWeight) noexcept;
    void smoothBands (double loudnessFlag, FeedbackValues& feedback) noexcept;
    void stepFollowers (const FeedbackValues& feedback) noexcept;

    std::array<BandCompensator, kBands> compensators;
    std::array<CompensatorLane<Lane>, kLanes / kWidth> lanes {};             // group g holds lanes g * kWidth ...
    std::array<CompensatorBand<BandLane>, kBands / kBandWidth> bandLanes {};   // group g holds bands g * kBandWidth ...
    std::array<ChannelFollowers, kBands> channelFollowers;
    LoudnessFlag loudnessFlag;
    StereoOnePoleHighPass bassHighPass40Hz;   // selects the bass detector's attenuation
    Stereo nextSideBranchInput {};
};

using BandCompensators = BasicBandCompensators<ExactNumerics>;
} // namespace tavrin
