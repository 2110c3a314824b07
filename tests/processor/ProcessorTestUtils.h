/*
 * Helpers shared by the processor tests: a prepared processor, repeatable noise, block-by-block
 * processing, a search for the lag of best correlation, and setting a parameter by its plain
 * value. Tests chain them as noiseBuffer, then runBlocks, then a comparison of input and output.
 */
#pragma once

#include "processor/PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace tavrin::test
{
// A processor prepared as a stereo host would prepare it.
inline std::unique_ptr<TavrinQ7AudioProcessor> makePreparedProcessor (int blockSize = 512, double sampleRate = 48000.0,
                                                                       tavrin::TavrinProcessor::ModelPath path = tavrin::TavrinProcessor::ModelPath::fast)
{
    auto p = std::make_unique<TavrinQ7AudioProcessor>();
    // The model path is chosen before prepareToPlay, so preparation uses it.
    p->getTavrinProcessor().selectModel (path);
    // Sets two input and two output channels and the rate, as a host does before preparing.
    p->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    p->prepareToPlay (sampleRate, blockSize);
    return p;
}

// Deterministic white noise, one channel per row.
inline juce::AudioBuffer<float> noiseBuffer (int channels, int length, float level = 0.25f, int64_t seed = 1)
{
    // A fixed seed gives the same samples on every run, so two renders of one input compare
    // exactly.
    juce::Random random (seed);
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, level * (2.0f * random.nextFloat() - 1.0f));
    return b;
}

// Runs `input` through `processor` in blocks, as a host does; returns the output.
template <typename Process>
juce::AudioBuffer<float> runBlocks (const juce::AudioBuffer<float>& input, int blockSize, Process&& process)
{
    juce::AudioBuffer<float> out (input);
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);
        // The block points into `out` without copying, so in-place processing writes the result.
        // The last block is shorter, e.g. 1000 samples at 512 give blocks of 512 and 488.
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        process (block);
    }
    return out;
}

// The lag among `lags` at which sum(out[n] * in[n - lag]) over [start, end) is largest.
inline int crossCorrelationPeak (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out,
                                 const std::vector<int>& lags, int start, int end)
{
    // Ties keep the earlier lag. `lags` must be non-empty, and start - lag must not be negative
    // for any lag.
    int best = lags.front();
    double bestSum = -1.0e300;
    for (const int lag : lags)
    {
        double sum = 0.0;
        for (int ch = 0; ch < in.getNumChannels(); ++ch)
            for (int n = start; n < end; ++n)
                sum += (double) out.getSample (ch, n) * in.getSample (ch, n - lag);
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

inline void setParameter (TavrinQ7AudioProcessor& p, const juce::String& id, float plainValue)
{
    auto* param = p.getValueTreeState().getParameter (id);
    // Converts the plain value to the 0..1 range before setting it, and the host is notified.
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
}
} // namespace tavrin::test
