#pragma once

#include "output/SampleFormat.h"
#include "delivery/DeliveryTrims.h"
#include "report/LoudnessAnalyser.h"
#include "output/LossyFormat.h"
#include "chain/MeterReadings.h"
#include "chain/ProcessorSettings.h"

#include <cmath>
#include <memory>

namespace tavrin::render
{
class LoudnessPlot;

// What one render did and measured; the report and the summary are made from it.
struct RenderResult
{
    juce::String inputName;
    juce::String inputFormat;
    juce::File outputFile;
    SampleFormat outputFormat;
    Encoding encoding;          // a lossy output's; the output figures are then measured on it decoded
    LoudnessStats beforeEncoding; // a lossy output's figures before the encoder
    double outputRate = 0.0;      // the output file's rate: the input's, or the encoder's
    int channels = 2;
    double sampleRate = 0.0;
    double processingRate = 0.0;
    juce::int64 frames = 0;
    int blockSize = 0;
    bool aligned = true;
    int alignmentFrames = 0;
    bool dithered = false;
    double wallSeconds = 0.0; // all passes
    LoudnessStats input, output;
    ReadoutSummary readouts {};
    ProcessorSettings settings;
    DeliveryOutcome delivery;
    std::shared_ptr<const LoudnessPlot> plot; // when the render was asked to keep its picture

    double durationSeconds() const noexcept { return sampleRate > 0.0 ? (double) frames / sampleRate : 0.0; }
    double speed() const noexcept { return wallSeconds > 0.0 ? durationSeconds() / wallSeconds : 0.0; }
    // The programme's length at another rate on the chain (the processing or the output rate).
    juce::int64 framesAt (double rate) const noexcept
    {
        return rate == sampleRate ? frames : std::llround ((double) frames * rate / sampleRate);
    }
};

struct RenderOptions;
class OutputStage;

// The result's figures that every render, file pass or stream, fills the same way: before it
// runs, how it processes...
void describeProcessing (RenderResult& result, const RenderOptions& options, double sampleRate, int channels, bool aligned);
// ...and after, what the input and output measured and what the processor read out.
void recordMeasurements (RenderResult& result, const LoudnessAnalyser& input, const OutputStage& output,
                         const MeterReadings& readings);
} // namespace tavrin::render
