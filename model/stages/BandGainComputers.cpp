#include "BandGainComputers.h"

#include "../dsp/NanSafe.h"
#include "../NumericsInstance.h"

namespace tavrin
{
namespace
{
// Evaluation order: bands 2, 3, 4, then 1.
constexpr std::array<std::size_t, kBands> kEvaluationOrder { 1, 2, 3, 0 };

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

    if constexpr (Numerics::kPacksLanes)
        processLanes (in, shared, feedback);
    else
        for (const std::size_t k : kEvaluationOrder)
            computers[k].process (kBandConfigs[k], in.bands[k], shared, bandFeedback (feedback, k));
}

// The same step with lane 2k + c holding band k + 1, channel c; bit-identical to the loop above.
template <class Numerics>
void BasicBandGainComputers<Numerics>::processLanes (const BandGainInputs& in, const BandGainShared& shared,
                                                     const FeedbackValues& feedback) noexcept
{
    using V = Lanes<kBands * kChannels>;
    BandGainLane<V> state;
    BandGainLaneIO<V> io;
    for (std::size_t k = 0; k < kBands; ++k)
    {
        BandGainComputer& computer = computers[k];
        const BandGainFeedback bandValues = bandFeedback (feedback, k);
        computer.prepare (kBandConfigs[k], shared, bandValues);
        for (std::size_t c = 0; c < kChannels; ++c)
        {
            const std::size_t i = kChannels * k + c;
            io.x[i] = computer.followerInput (bandValues, c);
            io.band[i] = in.bands[k][c];
            io.drive[i] = computer.driveFactor;
            io.highPassK[i] = kBandConfigs[k].detectorHighPass.k;
            io.highPassP[i] = kBandConfigs[k].detectorHighPass.p;
            const BandGainLane<double>& lane = computer.lanes[c];
            state.f1[i] = lane.f1;
            state.f2[i] = lane.f2;
            state.levelW1[i] = lane.levelW1;
            state.detectorW1[i] = lane.detectorW1;
        }
    }

    stepBandGainLane (state, io, shared.fallRate, shared.holdWindow);

    for (std::size_t k = 0; k < kBands; ++k)
    {
        BandGainComputer& computer = computers[k];
        for (std::size_t c = 0; c < kChannels; ++c)
        {
            const std::size_t i = kChannels * k + c;
            computer.lanes[c] = { state.f1[i], state.f2[i], state.levelW1[i], state.detectorW1[i] };
            computer.gain[c] = io.gain[i];
            computer.processed[c] = io.processed[i];
            computer.detector[c] = io.detector[i];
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
