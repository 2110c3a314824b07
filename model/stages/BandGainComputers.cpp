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

BandGainFeedback bandFeedback (const FeedbackValues& feedback, std::size_t k) noexcept
{
    return { feedback.bandAdaptation[k], feedback.bandCompanion[k], feedback.bandExcess[k],
             feedback.channelExcess[k], feedback.driveFeedback[k] };
}
} // namespace

template <class Numerics>
void BasicBandGainComputers<Numerics>::initialize() noexcept
{
    for (auto& c : computers)
        c.initialize();
}

template <class Numerics>
void BasicBandGainComputers<Numerics>::process (const BandGainInputs& in, const FeedbackValues& feedback) noexcept
{
    const double fallRate = kFallRateScale * clampTo (kOccupancyRate, 0.0, 0.85) * in.occupancy;
    const BandGainShared shared { clampTo (fallRate, 0.0, kFallRateLimit),
                                  clampTo (in.densityFraction, kHoldWindowMin, kHoldWindowMax),
                                  in.drive, in.densityBoost };

    // One lane at a time: each band's computer steps its own channels.
    constexpr std::size_t kWidth = Numerics::kBandLaneWidth;
    if constexpr (kWidth == 1)
    {
        for (std::size_t k = 0; k < kBands; ++k)
            computers[k].process (kBandConfigs[k], in.bands[k], shared, bandFeedback (feedback, k));
    }
    else
    {
        std::array<BandGainFeedback, kBands> bandValues;
        for (std::size_t k = 0; k < kBands; ++k)
        {
            bandValues[k] = bandFeedback (feedback, k);
            computers[k].prepare (kBandConfigs[k], shared, bandValues[k]);
        }

        // Lane i = 2k + c is band k + 1, channel c; the policy sets how many lanes step at once.
        using V = Lanes<kWidth>;
        for (std::size_t first = 0; first < kBands * kChannels; first += kWidth)
        {
            BandGainLane<V> state;
            BandGainLaneIO<V> io;
            for (std::size_t j = 0; j < kWidth; ++j)
            {
                const std::size_t k = (first + j) / kChannels, c = (first + j) % kChannels;
                const BandGainComputer& computer = computers[k];
                io.x[j] = computer.followerInput (bandValues[k], c);
                io.band[j] = in.bands[k][c];
                io.drive[j] = computer.driveFactor;
                io.highPassK[j] = kBandConfigs[k].detectorHighPass.k;
                io.highPassP[j] = kBandConfigs[k].detectorHighPass.p;
                const BandGainLane<double>& lane = computer.lanes[c];
                state.f1[j] = lane.f1;
                state.f2[j] = lane.f2;
                state.levelW1[j] = lane.levelW1;
                state.detectorW1[j] = lane.detectorW1;
            }

            stepBandGainLane (state, io, shared.fallRate, shared.holdWindow);

            for (std::size_t j = 0; j < kWidth; ++j)
            {
                const std::size_t k = (first + j) / kChannels, c = (first + j) % kChannels;
                BandGainComputer& computer = computers[k];
                computer.lanes[c] = { state.f1[j], state.f2[j], state.levelW1[j], state.detectorW1[j] };
                computer.gain[c] = io.gain[j];
                computer.processed[c] = io.processed[j];
                computer.detector[c] = io.detector[j];
            }
        }
    }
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

template class BasicBandGainComputers<TAVRIN_NUMERICS>;
} // namespace tavrin
