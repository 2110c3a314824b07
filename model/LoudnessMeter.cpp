/*
 * Runs the BS.1770 meter step: K-weighting, then two sliding windows of 4 and 30 sub-blocks of
 * kLoudnessHopSamples samples each. Every window keeps one accumulator per sub-block and channel,
 * and each squared, scaled sample is added to all of them. At a sub-block boundary the oldest
 * accumulator covers the whole window, so it is read as loudness and then cleared. initialize must
 * run before the first step, which sets up the filters lazily.
 */
#include "LoudnessMeter.h"

#include "dsp/NanSafe.h"

#include <cmath>
#include <cstddef>

namespace tavrin
{
namespace
{
constexpr double kMomentaryDivisor = 19199.999999999996;      // 3.999999999999999 * hop
constexpr double kShortTermDivisor = 144000.0;                // 30 * hop
constexpr double kLufsOffset = -0.691;
} // namespace

template <int BlockCount>
void LoudnessWindow<BlockCount>::configure (int hopSamples, double divisor) noexcept
{
    accumulators.fill (0.0);
    samplesInBlock = 0;
    blockIndex = 0;
    lastLoudness = -kInfinity;
    completedBlocks = 0;
    hop = hopSamples;
    windowLength = divisor;
}

template <int BlockCount>
double LoudnessWindow<BlockCount>::step (const Stereo& weighted,
                                         const std::array<double, kChannels>& weights) noexcept
{
    for (std::size_t c = 0; c < kChannels; ++c)
    {
        const double e = weighted[c] * weighted[c] / windowLength;
        double* channel = accumulators.data() + BlockCount * c;
        for (int k = 0; k < BlockCount; ++k)
            channel[k] += e;
    }

    // The boundary falls on the hop-th sample. With hop 4800, samplesInBlock 0 to 4798 only count
    // up; at 4799 the difference is 1, so this sample completes the sub-block.
    if (hop - samplesInBlock > 1)
    {
        ++samplesInBlock;
        return lastLoudness;
    }

    // This sample completes a sub-block: read the accumulator that now spans the whole window.
    ++completedBlocks;
    double& left = accumulators[static_cast<std::size_t> (blockIndex)];
    double& right = accumulators[static_cast<std::size_t> (blockIndex + BlockCount)];
    // For the momentary window (4 blocks) the first reading comes at the 4th boundary (19200
    // samples); for short-term it comes at the 30th (144000). A silent window gives log10(0),
    // which is -inf.
    if (completedBlocks > BlockCount - 1)
        lastLoudness = kLufsOffset + 10.0 * std::log10 (weights[0] * left + weights[1] * right);
    left = 0.0;
    right = 0.0;
    blockIndex = blockIndex + 1 == BlockCount ? 0 : blockIndex + 1;
    samplesInBlock = 0;
    return lastLoudness;
}

void LoudnessMeterState::initialize (const std::array<double, kChannels>& weights) noexcept
{
    initialised = 1;
    propertiesChanged = false;
    sampleRate = 48000.0;
    channelWeights = weights;
    activeWeights = weights;
    setupDone = 0;
    momentaryWindow.configure (kLoudnessHopSamples, kMomentaryDivisor);
    shortTermWindow.configure (kLoudnessHopSamples, kShortTermDivisor);
}

void Q7s_DSP_SystemCore_step (LoudnessMeterState& state, const Stereo& input, double& momentaryOut,
                              double& shortTermOut) noexcept
{
    if (state.propertiesChanged)
    {
        state.propertiesChanged = false;
        state.activeWeights = state.channelWeights;
    }
    // setupDone is 0 after initialize, so the K-weighting filter is set up on the first step only.
    if (state.setupDone != 1)
    {
        state.setupDone = 1;
        state.kWeighting.initialize();
    }

    const Stereo z = state.kWeighting.process (input);
    momentaryOut = state.momentaryWindow.step (z, state.activeWeights);
    shortTermOut = state.shortTermWindow.step (z, state.activeWeights);
}

// These explicit instantiations are needed because the template is defined in this .cpp; only
// these two sizes link.
template struct LoudnessWindow<4>;
template struct LoudnessWindow<30>;
} // namespace tavrin
