/*
 * Runs the plug-in processor offline over a pushed stereo stream. Frames collect in a fixed
 * buffer, and each block is processed in place and passed on. A block is cut short so that one
 * ends exactly at each frame count the tap asks for. finish() flushes the tail, then closes the
 * tap, the processor and the next stage, in that order.
 */
#include "chain/HostedProcessor.h"

#include "processor/PluginProcessor.h"

#include <array>

namespace tavrin::render
{
HostedProcessor::HostedProcessor (TavrinQ7AudioProcessor& p, double sampleRate, int blockFrames, int tail,
                                  StereoSink& nextStage, ProcessorTap& processorTap)
    : processor (p), next (nextStage), tap (processorTap), blockSize (blockFrames), tailFrames (tail),
      block (2, blockFrames)
{
    // An offline host: the processor may wait for its background meter instead of dropping feeds.
    processor.setNonRealtime (true);
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

int HostedProcessor::currentBlockLimit() const noexcept
{
    const auto stop = tap.nextStop();
    // Only a stop inside the current block shortens it: blockSize 512, processed 1000 and stop
    // 1100 give a limit of 100. A stop of -1, or one already passed, leaves the full block.
    if (stop > processed && stop - processed < blockSize)
        return (int) (stop - processed);
    return blockSize;
}

void HostedProcessor::push (const float* left, const float* right, int numFrames)
{
    int offset = 0;
    while (offset < numFrames)
    {
        const int n = std::min (currentBlockLimit() - filled, numFrames - offset);
        block.copyFrom (0, filled, left + offset, n);
        block.copyFrom (1, filled, right + offset, n);
        filled += n;
        offset += n;
        if (filled == currentBlockLimit())
            processBlock();
    }
}

void HostedProcessor::processBlock()
{
    // The view covers only the filled frames, so a shortened block reaches the processor at its
    // true length.
    juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, filled);
    processor.processBlock (view, midi);
    processed += filled;
    next.push (block.getReadPointer (0), block.getReadPointer (1), filled);
    filled = 0;
    // The tap reads right after the block that ends at its stop, before any later frames go
    // through the processor.
    if (processed == tap.nextStop())
        tap.read (processor, processed);
}

void HostedProcessor::finish()
{
    static const std::array<float, 1024> silence {};
    for (int left = tailFrames; left > 0;)
    {
        const int n = std::min (left, (int) silence.size());
        push (silence.data(), silence.data(), n);
        left -= n;
    }
    // A look the tap wants just after the end: more silence (the stages after cut it off).
    for (auto stop = tap.nextStop(); stop > processed + filled; stop = tap.nextStop())
        push (silence.data(), silence.data(), (int) std::min<juce::int64> (stop - processed - filled, (juce::int64) silence.size()));
    if (filled > 0)
        processBlock();
    tap.end (processor, processed);
    processor.releaseResources();
    next.finish();
}
} // namespace tavrin::render
