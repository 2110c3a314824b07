#pragma once

#include "chain/Alignment.h"
#include "chain/HostedProcessor.h"
#include "chain/OutputStage.h"
#include "chain/Resampler.h"
#include "chain/WorkerSink.h"

#include <optional>

namespace tavrin::render
{
// How the chain runs: the rates on its way, the processor's blocks, and alignment.
struct ChainSettings
{
    double inputRate = 48000.0;      // what entry() takes
    double processingRate = 48000.0;
    double outputRate = 48000.0;     // what the output file holds
    int numChannels = 2;             // of the output file
    SampleFormat outputFormat;
    int blockSize = 512;
    int tailFrames = 0;              // silence fed after the programme so the delayed tail comes out
    int trimFrames = 0;              // dropped from the start of the processed stream
    std::optional<juce::int64> outputFrames; // the output cut or padded to exactly this length
    bool threaded = false;           // processor, and converting back, measuring and writing, on threads of their own
};

// The rendering chain from the source to the output file, for a file pass and a stream alike:
//
//   [to processing rate] -> [thread] -> processor -> [thread] -> leading trim
//       -> [back to output rate] -> [exact length] -> output stage -> file
//
// push() the programme into entry(), then finish() it.
class RenderChain
{
public:
    RenderChain (const ChainSettings& settings, TavrinQ7AudioProcessor& processor, ProcessorTap& tap, OutputFile& file);

    StereoSink& entry() noexcept { return *first; }
    const OutputStage& getOutputStage() const noexcept { return outputStage; }

private:
    // Built from the end; destroyed from the entry, so each thread stops before what it feeds goes.
    OutputStage outputStage;
    std::optional<ExactLength> exactLength;
    std::optional<Resampler> backToOutputRate;
    std::optional<LeadingTrim> trim;
    std::optional<WorkerSink> outputThread;
    std::optional<HostedProcessor> hosted;
    std::optional<WorkerSink> processorThread;
    std::optional<Resampler> toProcessingRate;
    StereoSink* first = nullptr;
};
} // namespace tavrin::render
