#pragma once

#include "chain/StereoSink.h"

#include <juce_audio_basics/juce_audio_basics.h>

class TavrinQ7AudioProcessor;

namespace tavrin::render
{
// Looks at the processor at chosen points of the stream, right after the block that ends there.
class ProcessorTap
{
public:
    virtual ~ProcessorTap() = default;

    // The number of processed frames at which read() wants to be called next; -1 when none.
    virtual juce::int64 nextStop() const = 0;
    virtual void read (TavrinQ7AudioProcessor& processor, juce::int64 framesProcessed) = 0;
    // Called once after the last block.
    virtual void end (TavrinQ7AudioProcessor& processor, juce::int64 framesProcessed) = 0;
};

// Drives the plug-in processor as a host does: prepareToPlay at the stream's rate, then
// processBlock in blocks of blockSize (a block also ends where the tap wants to look). At the end
// it feeds tailFrames of silence so the delayed tail comes out, and then silence up to the tap's
// last stop.
class HostedProcessor : public StereoSink
{
public:
    HostedProcessor (TavrinQ7AudioProcessor& processor, double sampleRate, int blockSize, int tailFrames,
                     StereoSink& next, ProcessorTap& tap);

    void push (const float* left, const float* right, int numFrames) override;
    void finish() override;

private:
    int currentBlockLimit() const noexcept;
    void processBlock();

    TavrinQ7AudioProcessor& processor;
    StereoSink& next;
    ProcessorTap& tap;
    const int blockSize;
    const int tailFrames;
    juce::AudioBuffer<float> block;
    int filled = 0;
    juce::int64 processed = 0;
    juce::MidiBuffer midi;
};
} // namespace tavrin::render
