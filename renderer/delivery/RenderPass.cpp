#include "delivery/RenderPass.h"

#include "RenderError.h"
#include "chain/RenderChain.h"
#include "cli/StopSignal.h"
#include "input/AudioFileReader.h"
#include "input/MediaFileReader.h"
#include "output/AudioFileWriter.h"
#include "output/MediaFileWriter.h"
#include "report/LoudnessPlot.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <mutex>
#include <optional>

namespace tavrin::render
{
namespace
{
constexpr int kReadChunkFrames = 16384;
constexpr double kInputRowSeconds = 0.1;

juce::String plotSubtitle (const RenderResult& r, double targetLufs)
{
    auto lufs = [] (double v) { return std::isfinite (v) ? juce::String (v, 1) : juce::String ("-"); };
    return "Integrated loudness: input " + lufs (r.input.integratedLufs) + " LUFS, output "
           + lufs (r.output.integratedLufs) + " LUFS (target " + juce::String (targetLufs, 1) + ")   Output true peak "
           + lufs (r.output.truePeakDbtp) + " dBTP   " + juce::String (r.sampleRate, 0) + " Hz, "
           + juce::String (r.durationSeconds(), 1) + " s";
}

// The file's figures as a player decodes it.
LoudnessStats measureDecoded (const juce::File& file)
{
    MediaFileReader decoded (file);
    LoudnessAnalyser analyser (decoded.getNumChannels(), decoded.getSampleRate());
    std::vector<float> left ((size_t) kReadChunkFrames), right ((size_t) kReadChunkFrames);
    while (const int n = decoded.read (left.data(), right.data(), kReadChunkFrames))
    {
        throwIfStopped();
        const float* channels[] = { left.data(), right.data() };
        analyser.add (channels, n);
    }
    return analyser.getStats();
}

juce::int64 framesAt (const RenderResult& r, double rate)
{
    return rate == r.sampleRate ? r.frames : std::llround ((double) r.frames * rate / r.sampleRate);
}

// What the pass reads and writes, before it runs.
RenderResult describePass (const PassSetup& setup, juce::AudioFormat* pcmFormat)
{
    const auto& source = setup.source;
    const auto& options = setup.options;
    RenderResult result;
    result.inputName = setup.inputName;
    result.inputFormat = source.getDescription();
    if (! setup.inputLossy)
        result.inputFormat << ", " << juce::String (source.getBitsPerSample()) << (source.isFloatingPoint() ? "-bit float" : "-bit");
    result.outputFile = setup.targets.audio;
    describeProcessing (result, options, source.getSampleRate(), source.getNumChannels(), options.alignsFile());
    result.frames = source.getLengthInFrames();
    if (pcmFormat != nullptr)
    {
        result.outputFormat = chooseSampleFormat (*pcmFormat, options.bitDepth, source.getBitsPerSample(),
                                                  source.isFloatingPoint(), setup.inputLossy);
        result.outputRate = result.sampleRate;
    }
    else
    {
        const auto* lossy = lossyFormatFor (setup.targets.audio);
        result.encoding = { lossy, options.bitrateKbps.value_or (lossy->defaultKbps), encodedRateFor (*lossy, result.sampleRate) };
        result.outputFormat = { 32, true }; // the encoder takes float
        result.outputRate = result.encoding.sampleRate;
    }
    return result;
}

std::unique_ptr<OutputFile> openOutput (const PassSetup& setup, const RenderResult& r, juce::AudioFormat* pcmFormat)
{
    if (pcmFormat != nullptr)
        return std::make_unique<AudioFileWriter> (*pcmFormat, setup.targets.audio, r.outputRate, r.channels, r.outputFormat, setup.tags);
    return std::make_unique<MediaFileWriter> (r.encoding, setup.targets.audio, r.channels, setup.tags);
}

// The input's loudness, and its short-term loudness every 100 ms for the plot.
struct InputMeter
{
    InputMeter (const RenderResult& r, LoudnessPlot* plotToFeed, std::mutex& lock)
        : analyser (r.channels, r.sampleRate), plot (plotToFeed), plotLock (lock), sampleRate (r.sampleRate),
          rowFrames (std::max<juce::int64> (1, std::llround (r.sampleRate * kInputRowSeconds))), nextRow (rowFrames)
    {
    }

    void add (const float* left, const float* right, int n, juce::int64 position)
    {
        for (int offset = 0; offset < n;)
        {
            const int take = plot != nullptr ? (int) std::min<juce::int64> (n - offset, nextRow - (position + offset)) : n - offset;
            const float* channels[] = { left + offset, right + offset };
            analyser.add (channels, take);
            offset += take;
            if (plot != nullptr && position + offset == nextRow)
            {
                std::lock_guard<std::mutex> guard (plotLock);
                plot->addInputLoudness ((double) nextRow / sampleRate, analyser.getShortTermLufs());
                nextRow += rowFrames;
            }
        }
    }

    LoudnessAnalyser analyser;
    LoudnessPlot* plot;
    std::mutex& plotLock;
    double sampleRate;
    juce::int64 rowFrames, nextRow;
};

// Reads the whole source into the chain; stops with RenderStopped when a stop signal came.
void streamThrough (const PassSetup& setup, StereoSink& entry, InputMeter& meter, juce::int64 frames, Progress& progress)
{
    std::vector<float> left ((size_t) kReadChunkFrames), right ((size_t) kReadChunkFrames);
    for (juce::int64 position = 0; position < frames;)
    {
        throwIfStopped();
        const int n = setup.source.read (left.data(), right.data(), kReadChunkFrames);
        if (n <= 0)
            throw RenderError { "cannot read the audio data of " + setup.inputName + ": the file ends early" };
        meter.add (left.data(), right.data(), n, position);
        entry.push (left.data(), right.data(), n);
        position += n;
        progress.update (position);
    }
    entry.finish();
}
} // namespace

void PassFiles::commit()
{
    audio->commit();
    if (meterLog)
        meterLog->commit();
    if (plot)
        plot->commit();
}

PassRun renderPass (const PassSetup& setup, PassTrims trims, const juce::String& progressLabel, Progress& progress)
{
    const auto& options = setup.options;
    const auto& targets = setup.targets;
    setup.source.rewind();

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    auto* pcmFormat = outputFormatFor (formats, targets.audio);

    PassRun run { describePass (setup, pcmFormat), {} };
    auto& result = run.result;
    auto processor = makeProcessor (options, setup.sessionState);
    processor->setDeliveryTrims (trims.loudnessDb, trims.ceilingDb);
    result.settings = readSettings (*processor);

    // The processor runs on its own thread, and so do converting back, measuring and writing;
    // reading, measuring the input and converting to the processing rate stay on this one.
    run.files.audio = openOutput (setup, result, pcmFormat);
    MeterReadings readings (result.processingRate, framesAt (result, result.processingRate), result.alignmentFrames);
    if (targets.meterLog != juce::File())
    {
        run.files.meterLog = std::make_unique<MeterLog> (targets.meterLog, MeterLog::Mode::pending, setup.meterLogNote);
        readings.addListener ([log = run.files.meterLog.get()] (const MeterRow& row) { log->write (row); });
    }
    std::shared_ptr<LoudnessPlot> plot;
    std::mutex plotLock; // output rows come from the processor's thread, input rows from this one
    if (targets.plot != juce::File() || targets.keepPlot)
    {
        plot = std::make_shared<LoudnessPlot> (result.durationSeconds(), (float) setup.plotTargetLufs);
        readings.addListener ([plot = plot.get(), &plotLock] (const MeterRow& row) {
            std::lock_guard<std::mutex> guard (plotLock);
            plot->addOutputRow (row);
        });
    }

    const ChainSettings chainSettings { result.sampleRate, result.processingRate, result.outputRate, result.channels,
                                        result.outputFormat, options.blockSize, result.alignmentFrames, result.alignmentFrames,
                                        framesAt (result, result.outputRate), options.pipelined };
    RenderChain chain (chainSettings, *processor, readings, *run.files.audio);
    InputMeter inputMeter (result, plot.get(), plotLock);
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    progress.start (progressLabel, result.frames);
    const struct ClearProgressLine
    {
        Progress& progress;
        ~ClearProgressLine() { progress.finish(); } // also when the render fails, before its error line
    } clearProgressLine { progress };
    streamThrough (setup, chain.entry(), inputMeter, result.frames, progress);
    result.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    recordMeasurements (result, inputMeter.analyser, chain.getOutputStage(), readings);
    if (result.encoding.isLossy())
    {
        run.files.audio->finish();
        result.beforeEncoding = result.output;
        result.output = measureDecoded (run.files.audio->getPendingFile());
    }
    if (plot)
    {
        plot->setTitle ("TavrinQ7s  |  " + setup.inputName, plotSubtitle (result, setup.plotTargetLufs));
        if (targets.keepPlot)
            result.plot = plot;
    }
    if (targets.plot != juce::File())
    {
        run.files.plot = std::make_unique<PendingFile> (targets.plot, "plot");
        if (! plot->writePng (run.files.plot->stream()))
            throw RenderError { "cannot draw the plot " + targets.plot.getFullPathName() };
    }
    return run;
}
} // namespace tavrin::render
