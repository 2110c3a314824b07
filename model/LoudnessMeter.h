#pragma once

#include "dsp/KWeightingFilter.h"
#include "dsp/Stereo.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrin
{
// Sliding mean-square window of a BS.1770 meter, advanced in sub-blocks of `hop` samples.
// Every accumulator takes every sample and is cleared right after it is read, so the one read at
// a sub-block boundary holds exactly BlockCount * hop samples: a window that slides in hops.
template <int BlockCount>
struct LoudnessWindow
{
    static constexpr int blockCount = BlockCount;

    // Element (k, c) at k + BlockCount * c: all accumulators of channel 1, then of channel 2.
    std::array<double, static_cast<std::size_t> (BlockCount * kChannels)> accumulators {};
    int samplesInBlock = 0;       // samples taken into the current sub-block, 0 ... hop - 1
    int blockIndex = 0;           // accumulator that completes next (0-based)
    double lastLoudness = 0.0;    // LUFS, held between sub-block boundaries
    int64_t completedBlocks = 0;  // since the window was cleared
    int hop = 0;                  // sub-block length in samples
    double windowLength = 1.0;    // divisor of every squared sample

    void configure (int hopSamples, double divisor) noexcept;

    // Takes one K-weighted sample pair; returns the (held) loudness in LUFS, -inf until the first
    // window is complete and for a window of silence.
    double step (const Stereo& weighted, const std::array<double, kChannels>& weights) noexcept;
};

// Samples between window updates of the loudness meter (100 ms at 48 kHz): a window completes
// with every hop-th step after initialisation.
constexpr int kLoudnessHopSamples = 4800;

// BS.1770 loudness meter: K-weighting, 400 ms momentary and 3 s short-term windows updated every
// 100 ms. Fixed at 48 kHz.
struct LoudnessMeterState
{
    // Back to the state after initialisation: windows empty, outputs -inf, filters set up on the
    // next step.
    void initialize (const std::array<double, kChannels>& weights) noexcept;

    int32_t initialised = 0;
    bool propertiesChanged = false;   // set with new channelWeights; consumed by the next step
    double sampleRate = 48000.0;
    std::array<double, kChannels> channelWeights {};
    int32_t setupDone = 0;
    WeightingFilterState kWeighting;   // coefficients, scale values and the eight filter states
    std::array<double, kChannels> activeWeights {};
    LoudnessWindow<4> momentaryWindow;
    LoudnessWindow<30> shortTermWindow;
};

// One meter step on a stereo sample pair: writes the momentary and short-term loudness in LUFS.
void Q7s_DSP_SystemCore_step (LoudnessMeterState& state, const Stereo& input, double& momentaryOut,
                              double& shortTermOut) noexcept;
} // namespace tavrin
