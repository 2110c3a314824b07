/*
 * Runs stage 5 once per step. process derives one fall rate and one hold window from the occupancy
 * and density fraction, prepares each band's computer from its fed-back values, then steps the
 * eight follower lanes. With a lane width of 1, each lane steps alone. Wider policies load both
 * channels of a band as a pair and store the results back into that band's computer, so the
 * accessors read the same fields at any width. prepare must run before the lanes step, because
 * followerInput reads the levelTerm that prepare sets.
 */
#include "BandGainComputers.h"

#include "../dsp/NanSafe.h"
#include "../NumericsInstance.h"

namespace tavrin
{
namespace
{
// Per band: drive base c_k = max(1, boostScale * B), and the first-order detector high-pass of
// the processed band (band 1's continues in its compensator).
constexpr std::array<BandGainConfig, kBands> kBandConfigs { {
    { 1.0, { 0.9967381703212959, 0.9934763406425917 } },   // band 1: 50 Hz
    { 0.84, { 0.9858044537940341, 0.9716089075880684 } },  // band 2: 220 Hz
    { 0.0, { 0.9531735845095736, 0.9063471690191471 } },   // band 3: 750 Hz (c_k = 1)
    { 0.0, { 0.6881866744565288, 0.3763733489130576 } },   // band 4: 6500 Hz (c_k = 1)
} };

constexpr double kOccupancyRate = 0.0008333;   // F1's fall rate at full occupancy, before the 0.02 scale
constexpr double kFallRateScale = 0.02;
constexpr double kFallRateLimit = 0.8;
constexpr double kHoldWindowMin = 0.316228;
constexpr double kHoldWindowMax = 1.0;

// Picks band k's entries out of the shared feedback record.
BandGainFeedback bandFeedback (const FeedbackValues& feedback, std::size_t k) noexcept
{
    return { feedback.bandAdaptation[k], feedback.bandCompanion[k], feedback.bandExcess[k],
             feedback.channelExcess[k], feedback.driveFeedback[k] };
}
} // namespace

// Zeroes only F1 and F2; the 250 Hz smoother and detector high-pass states carry over.
template <class Numerics>
void BasicBandGainComputers<Numerics>::initialize() noexcept
{
    for (auto& group : lanes)
        group.f1 = group.f2 = Lane (0.0);
}

template <class Numerics>
void BasicBandGainComputers<Numerics>::process (const BandGainInputs& in, const FeedbackValues& feedback) noexcept
{
    // The clamp leaves the constant unchanged, so fallRate = 0.02 * 0.0008333 * occupancy. An
    // occupancy of 1 gives about 0.0000167; a negative occupancy gives a negative value, which the
    // next line clamps to 0.
    const double fallRate = kFallRateScale * clampTo (kOccupancyRate, 0.0, 0.85) * in.occupancy;
    // Only an occupancy above about 48000 reaches the 0.8 limit. The hold window is F kept within
    // [0.316228, 1], so F = 0.1 gives 0.316228.
    const BandGainShared shared { clampTo (fallRate, 0.0, kFallRateLimit),
                                  clampTo (in.densityFraction, kHoldWindowMin, kHoldWindowMax),
                                  in.drive, in.densityBoost };

    // The feedback values are kept per band so that the lane step reads the same ones that prepare
    // used.
    std::array<BandGainFeedback, kBands> bandValues;
    for (std::size_t k = 0; k < kBands; ++k)
    {
        bandValues[k] = bandFeedback (feedback, k);
        computers[k].prepare (kBandConfigs[k], shared, bandValues[k]);
    }
    stepLanes (in, bandValues, shared);
}

template <class Numerics>
void BasicBandGainComputers<Numerics>::stepLanes (const BandGainInputs& in,
                                                  const std::array<BandGainFeedback, kBands>& bandValues,
                                                  const BandGainShared& shared) noexcept
{
    // Lane i is band index i / 2, channel i % 2: lane 5 is band 3, channel 1.
    if constexpr (kWidth == 1)
    {
        for (std::size_t i = 0; i < kLanes; ++i)
        {
            const std::size_t k = i / kChannels, c = i % kChannels;
            BandGainComputer& computer = computers[k];
            BandGainLaneIO<double> io { computer.followerInput (bandValues[k], c), in.bands[k][c], computer.driveFactor,
                                        kBandConfigs[k].detectorHighPass.k, kBandConfigs[k].detectorHighPass.p };
            stepBandGainLane (lanes[i], io, shared.fallRate, shared.holdWindow);
            computer.gain[c] = io.gain;
            computer.processed[c] = io.processed;
            computer.detector[c] = io.detector;
        }
    }
    else
    {
        // Lanes 2p and 2p + 1 of a group are the channels of one band, loaded and stored as a pair.
        constexpr std::size_t kBandsPerGroup = kWidth / kChannels;
        // Each group covers kWidth / 2 bands; with a width of 4, group 1's pairs are band indices
        // 2 and 3.
        for (std::size_t g = 0; g < lanes.size(); ++g)
        {
            const auto band = [&] (std::size_t p) { return g * kBandsPerGroup + p; };
            BandGainLaneIO<Lane> io;
            io.x = Lane::ofPairs ([&] (std::size_t p) {
                const std::size_t k = band (p);
                return Stereo { computers[k].followerInput (bandValues[k], 0), computers[k].followerInput (bandValues[k], 1) };
            });
            io.band = Lane::ofPairs ([&] (std::size_t p) { return in.bands[band (p)]; });
            // Drive and high-pass coefficients are per band, so both lanes of a pair get the same
            // value.
            io.drive = Lane::broadcastPairs ([&] (std::size_t p) { return computers[band (p)].driveFactor; });
            io.highPassK = Lane::broadcastPairs ([&] (std::size_t p) { return kBandConfigs[band (p)].detectorHighPass.k; });
            io.highPassP = Lane::broadcastPairs ([&] (std::size_t p) { return kBandConfigs[band (p)].detectorHighPass.p; });

            stepBandGainLane (lanes[g], io, shared.fallRate, shared.holdWindow);

            // Results go back per band, in the same pair order they were loaded.
            io.gain.storePairs ([&] (std::size_t p) -> Stereo& { return computers[band (p)].gain; });
            io.processed.storePairs ([&] (std::size_t p) -> Stereo& { return computers[band (p)].processed; });
            io.detector.storePairs ([&] (std::size_t p) -> Stereo& { return computers[band (p)].detector; });
        }
    }
}

// Finds lane i = 2k + c in group i / kWidth at position i % kWidth. With a width of 4, band index
// 3, channel 1 is lane 7, in group 1 at position 3.
template <class Numerics>
Stereo BasicBandGainComputers<Numerics>::bandOf (std::size_t k, Lane BandGainLane<Lane>::*member) const noexcept
{
    Stereo r;
    for (std::size_t c = 0; c < kChannels; ++c)
    {
        const std::size_t i = k * kChannels + c;
        r[c] = laneAt (lanes[i / kWidth].*member, i % kWidth);
    }
    return r;
}

template <class Numerics>
std::array<Stereo, kBands> BasicBandGainComputers<Numerics>::processedBands() const noexcept
{
    std::array<Stereo, kBands> r;
    for (std::size_t k = 0; k < kBands; ++k)
        r[k] = computers[k].processed;
    return r;
}

template <class Numerics>
std::array<Stereo, kBands> BasicBandGainComputers<Numerics>::detectorBands() const noexcept
{
    std::array<Stereo, kBands> r;
    for (std::size_t k = 0; k < kBands; ++k)
        r[k] = computers[k].detector;
    return r;
}

template <class Numerics>
std::array<double, kBands> BasicBandGainComputers<Numerics>::levelTerms() const noexcept
{
    std::array<double, kBands> r;
    for (std::size_t k = 0; k < kBands; ++k)
        r[k] = computers[k].levelTerm;
    return r;
}

// Builds the class only for the numeric policy the build selects.
template class BasicBandGainComputers<TAVRIN_NUMERICS>;
} // namespace tavrin
