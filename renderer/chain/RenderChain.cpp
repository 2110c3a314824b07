/*
 * Builds the render pipeline back to front, each stage wrapping the one after it, so that first
 * ends up at the stage that receives the input.
 */
#include "chain/RenderChain.h"

namespace tavrin::render
{
RenderChain::RenderChain (const ChainSettings& s, TavrinQ7AudioProcessor& processor, ProcessorTap& tap, OutputFile& file)
    : outputStage (file, s.numChannels, s.outputRate, s.outputFormat)
{
    StereoSink* next = &outputStage;
    // Optional stages exist only when needed: equal input and processing rates, for example, leave
    // out the input resampler.
    if (s.outputFrames)
        next = &exactLength.emplace (*s.outputFrames, *next);
    if (s.processingRate != s.outputRate)
        next = &backToOutputRate.emplace (s.processingRate, s.outputRate, *next);
    next = &trim.emplace (s.trimFrames, *next);
    if (s.threaded)
        next = &outputThread.emplace (*next);
    next = &hosted.emplace (processor, s.processingRate, s.blockSize, s.tailFrames, *next, tap);
    if (s.threaded)
        next = &processorThread.emplace (*next);
    if (s.inputRate != s.processingRate)
        next = &toProcessingRate.emplace (s.inputRate, s.processingRate, *next);
    first = next;
}
} // namespace tavrin::render
