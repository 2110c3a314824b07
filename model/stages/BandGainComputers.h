#pragma once

#include "../Bands.h"
#include "../FeedbackValues.h"
#include "../Numerics.h"
#include "BandGainComputer.h"

#include <array>

namespace tavrin
{
// What the band gain computers take from the crossover and the detector stage in one step.
struct BandGainInputs
{
    std::array<Stereo, kBands> bands {};   // crossover bands with their polarity applied
    double occupancy = 0.0;                // O as stored at the previous step
    double densityBoost = 0.0;             // B
    double densityFraction = 0.0;          // F
    double drive = 0.0;                    // W
};

// Stage 5: one gain computer per band. Each band leaves as band * gain * drive; the gains come
// from the excess values fed back from the previous step. The bands do not read each other within
// a step, so their eight lanes (lane 2k + c is band k + 1, channel c) step as many at once as the
// numeric policy packs, and their states stay in that lane order between steps.
template <class Numerics>
class BasicBandGainComputers
{
public:
    // Resets the followers of every band; smoothers and high-passes keep running.
    void initialize() noexcept;

    void process (const BandGainInputs& in, const FeedbackValues& feedback) noexcept;

    // Per band (index 0 = band 1): processed band, detector signal, gains per channel, level
    // term M_k and drive factor of the last step, and the two followers per channel.
    const BandGainComputer& band (std::size_t k) const noexcept { return computers[k]; }
    Stereo firstFollower (std::size_t k) const noexcept { return bandOf (k, &BandGainLane<Lane>::f1); }
    Stereo secondFollower (std::size_t k) const noexcept { return bandOf (k, &BandGainLane<Lane>::f2); }

    // Processed bands of the last step (band * gain * drive), read by the compensators and the band sum.
    const Stereo& processed (std::size_t k) const noexcept { return computers[k].processed; }

    // Gains of both channels of the last step, read by the side-chain meters.
    const Stereo& gain (std::size_t k) const noexcept { return computers[k].gain; }

    // The same results gathered over the four bands.
    std::array<Stereo, kBands> processedBands() const noexcept;
    std::array<Stereo, kBands> detectorBands() const noexcept;
    std::array<double, kBands> levelTerms() const noexcept;

private:
    static constexpr std::size_t kWidth = Numerics::kBandLaneWidth;
    static constexpr std::size_t kLanes = kBands * kChannels;
    static_assert (kLanes % kWidth == 0, "the lanes split into whole groups");
    using Lane = LanesOf<kWidth>;

    void stepLanes (const BandGainInputs& in, const std::array<BandGainFeedback, kBands>& bandValues,
                    const BandGainShared& shared) noexcept;
    Stereo bandOf (std::size_t k, Lane BandGainLane<Lane>::*member) const noexcept;

    std::array<BandGainComputer, kBands> computers;
    std::array<BandGainLane<Lane>, kLanes / kWidth> lanes {};   // group g holds lanes g * kWidth ...
};

using BandGainComputers = BasicBandGainComputers<ExactNumerics>;
} // namespace tavrin
