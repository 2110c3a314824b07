/*
 * Fills the RenderResult fields that file and stream renders share: `describeProcessing` before
 * processing, from the options and the input's format, and `recordMeasurements` afterwards,
 * copying loudness figures, meter readouts and the dither state.
 */
#include "report/RenderResult.h"

#include "chain/Alignment.h"
#include "chain/OutputStage.h"
#include "cli/RenderOptions.h"

namespace tavrin::render
{
void describeProcessing (RenderResult& result, const RenderOptions& options, double sampleRate, int channels, bool aligned)
{
    result.channels = channels;
    result.sampleRate = sampleRate;
    result.processingRate = processingRateFor (options, sampleRate);
    result.blockSize = options.blockSize;
    result.aligned = aligned;
    // The delay depends only on whether alignment is on.
    result.alignmentFrames = alignmentDelayFrames (aligned);
}

void recordMeasurements (RenderResult& result, const LoudnessAnalyser& input, const OutputStage& output,
                         const MeterReadings& readings)
{
    result.input = input.getStats();
    result.output = output.getAnalyser().getStats();
    result.readouts = readings.getSummary();
    result.dithered = output.isDithered();
}
} // namespace tavrin::render
