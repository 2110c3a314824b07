/*
 * Renders one pass of one input: reads the source from its start, runs it through the plug-in
 * processor at the processing rate, and writes the target file while measuring the loudness of
 * input and output. renderPass builds a chain of StereoSink stages backwards from the writer. The
 * chain holds an optional resampler back to the file rate, a leading trim for alignment, and, when
 * pipelined, worker threads before the output side and before the processor. It then pushes the
 * input through in chunks and fills a result with formats, rates, measurements and meter readouts.
 * The files it wrote come back in PassFiles, and commit finalises them.
 */
#include "RenderPass.h"

#include "Alignment.h"
#include "AudioFileReader.h"
#include "HostedProcessor.h"
#include "LoudnessPlot.h"
#include "MediaFileReader.h"
#include "MediaFileWriter.h"
#include "OutputStage.h"
#include "RenderError.h"
#include "Resampler.h"
#include "WorkerSink.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <mutex>
#include <optional>

namespace tavrin::render
{
namespace
{
// Frames per read, both from the source and when decoding a written file.
constexpr int kReadChunkFrames = 16384;
// The input's short-term loudness is sampled for the plot every 0.1 s, e.g. every 4410 frames at
// 44.1 kHz.
constexpr double kInputRowSeconds = 0.1;

// Non-finite figures print as "-" so the subtitle never shows inf or nan.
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
    // Decodes the written file from its start and reads until read returns zero, so a lossy output
    // is measured with the encoder's changes included.
    MediaFileReader decoded (file);
    LoudnessAnalyser analyser (decoded.getNumChannels(), decoded.getSampleRate());
    std::vector<float> left ((size_t) kReadChunkFrames), right ((size_t) kReadChunkFrames);
    while (const int n = decoded.read (left.data(), right.data(), kReadChunkFrames))
    {
        const float* channels[] = { left.data(), right.data() };
        analyser.add (channels, n);
    }
    return analyser.getStats();
}
} // namespace

// 48 kHz unless --native-rate; with the file's own rate, renderPass builds neither resampler.
double processingRateFor (const RenderOptions& options, double fileRate) noexcept
{
    constexpr double kModelRate = 48000.0;
    return options.nativeRate ? fileRate : kModelRate;
}

// The audio file is always present; the meter log and plot are committed only when they were
// created.
void PassFiles::commit()
{
    audio->commit();
    if (meterLog)
        meterLog->commit();
    if (plot)
        plot->commit();
}

// A fresh processor each time: the session state, if given, is applied first and the --set values
// after it, so they override the state.
std::unique_ptr<TavrinQ7AudioProcessor> makeProcessor (const RenderOptions& options, const juce::MemoryBlock* sessionState)
{
    auto processor = std::make_unique<TavrinQ7AudioProcessor>();
    if (sessionState != nullptr)
        processor->setStateInformation (sessionState->getData(), (int) sessionState->getSize());
    applyParameterValues (*processor, options.parameterValues);
    return processor;
}

std::unique_ptr<TavrinQ7AudioProcessor> makeProcessor (const PassSetup& setup)
{
    return makeProcessor (setup.options, setup.sessionState);
}

// Each call rewinds the source and builds a new processor, so passes are independent and differ
// only in trims. Throws RenderError if the source ends before its reported length or the plot
// cannot be drawn.
PassRun renderPass (const PassSetup& setup, PassTrims trims, const juce::String& progressLabel, Progress& progress)
{
    auto& source = setup.source;
    const auto& options = setup.options;
    const auto& targets = setup.targets;
    source.rewind();

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    auto* pcmFormat = outputFormatFor (formats, targets.audio);

    PassRun run;
    auto& result = run.result;
    result.inputName = setup.inputName;
    result.inputFormat = source.getDescription();
    if (! setup.inputLossy)
        result.inputFormat << ", " << juce::String (source.getBitsPerSample()) << (source.isFloatingPoint() ? "-bit float" : "-bit");
    result.outputFile = targets.audio;
    result.channels = source.getNumChannels();
    result.sampleRate = source.getSampleRate();
    if (pcmFormat != nullptr)
    {
        result.outputFormat = chooseSampleFormat (*pcmFormat, options.bitDepth, source.getBitsPerSample(),
                                                  source.isFloatingPoint(), setup.inputLossy);
        result.outputRate = result.sampleRate;
    }
    else
    {
        const auto* lossy = lossyFormatFor (targets.audio);
        // Without --bitrate the format's default is used. The encoder's rate may differ from the
        // file's (e.g. Opus at 48 kHz) and becomes the output rate.
        result.encoding = { lossy, options.bitrateKbps.value_or (lossy->defaultKbps), encodedRateFor (*lossy, result.sampleRate) };
        result.outputFormat = { 32, true }; // the encoder takes float
        result.outputRate = result.encoding.sampleRate;
    }
    result.processingRate = processingRateFor (options, result.sampleRate);
    result.frames = source.getLengthInFrames();
    result.blockSize = options.blockSize;
    result.aligned = options.align;
    result.alignmentFrames = alignmentDelayFrames (options.align);

    auto processor = makeProcessor (setup);
    processor->setDeliveryTrims (trims.loudnessDb, trims.ceilingDb);
    result.settings = readSettings (*processor);

    // Two independent conversions: into the processing rate when it differs from the file's, and
    // back to the output rate when that differs from the processing rate.
    const bool resampleIn = result.processingRate != result.sampleRate;
    const bool resampleOut = result.processingRate != result.outputRate;
    // Scales the length to another rate, rounding to nearest: 44100 frames at 44.1 kHz become
    // 48000 at 48 kHz; at the file's own rate the count is returned unchanged.
    const auto framesAt = [&result] (double rate) {
        return rate == result.sampleRate ? result.frames : std::llround ((double) result.frames * rate / result.sampleRate);
    };
    const auto processedFrames = framesAt (result.processingRate);

    // The chain, built from its end.
    if (pcmFormat != nullptr)
        run.files.audio = std::make_unique<AudioFileWriter> (*pcmFormat, targets.audio, result.outputRate, result.channels,
                                                             result.outputFormat, setup.tags);
    else
        run.files.audio = std::make_unique<MediaFileWriter> (result.encoding, targets.audio, result.channels, setup.tags);
    // OutputStage sits directly before the writer, and its analyser supplies the output
    // measurement read after the loop.
    OutputStage outputStage (*run.files.audio, result.channels, result.outputRate, result.outputFormat);
    // Given the input's length at the output rate, so the written length follows the input
    // whatever resampling or trimming happens before it.
    ExactLength exactLength (framesAt (result.outputRate), outputStage);
    std::optional<Resampler> backToFileRate;
    if (resampleOut)
        backToFileRate.emplace (result.processingRate, result.outputRate, exactLength);
    // The trim counts alignmentFrames at the processing rate, before any conversion back, and
    // feeds either the resampler or ExactLength directly.
    LeadingTrim trim (result.alignmentFrames, resampleOut ? static_cast<StereoSink&> (*backToFileRate) : exactLength);
    // Converting back, measuring and writing run on their own thread, beside the processor.
    std::optional<WorkerSink> outputThread;
    if (options.pipelined)
        outputThread.emplace (trim);
    // The stage the processor writes into; when pipelined, a worker forwards to the trim on its
    // own thread.
    StereoSink& afterProcessor = outputThread ? static_cast<StereoSink&> (*outputThread) : trim;

    MeterReadings readings (result.processingRate, processedFrames, result.alignmentFrames);
    if (targets.meterLog != juce::File())
    {
        run.files.meterLog = std::make_unique<MeterLog> (targets.meterLog);
        // The lambda holds a raw pointer; the log is owned by run.files, which the caller receives
        // and keeps after this function returns.
        readings.addListener ([log = run.files.meterLog.get()] (const MeterRow& row) { log->write (row); });
    }
    std::optional<LoudnessPlot> plot;
    std::mutex plotLock; // output rows come from the processor's thread, input rows from this one
    if (targets.plot != juce::File())
    {
        plot.emplace (result.durationSeconds(), (float) setup.plotTargetLufs);
        // Output rows arrive on the processor's thread, so each addition takes plotLock, the same
        // lock the input rows use below.
        readings.addListener ([&plot, &plotLock] (const MeterRow& row) {
            std::lock_guard<std::mutex> guard (plotLock);
            plot->addOutputRow (row);
        });
    }

    // The processor runs on its own thread; reading, measuring the input and converting to the
    // processing rate stay on this one.
    HostedProcessor hosted (*processor, result.processingRate, options.blockSize, result.alignmentFrames, afterProcessor,
                            readings);
    std::optional<WorkerSink> processorThread;
    if (options.pipelined)
        processorThread.emplace (hosted);
    StereoSink& toProcessor = processorThread ? static_cast<StereoSink&> (*processorThread) : hosted;
    std::optional<Resampler> toModelRate;
    if (resampleIn)
        toModelRate.emplace (result.sampleRate, result.processingRate, toProcessor);
    StereoSink& entry = resampleIn ? static_cast<StereoSink&> (*toModelRate) : toProcessor;

    // Stream the programme through.
    LoudnessAnalyser inputAnalyser (result.channels, result.sampleRate);
    // At least one frame per row, so a very low rate cannot give a zero step.
    const auto inputRowFrames = std::max<juce::int64> (1, std::llround (result.sampleRate * kInputRowSeconds));
    juce::int64 nextInputRow = inputRowFrames;
    std::vector<float> left ((size_t) kReadChunkFrames), right ((size_t) kReadChunkFrames);
    juce::int64 position = 0;

    const double startMs = juce::Time::getMillisecondCounterHiRes();
    progress.start (progressLabel, result.frames);
    const struct ClearProgressLine
    {
        Progress& progress;
        ~ClearProgressLine() { progress.finish(); } // also when the render fails, before its error line
    } clearProgressLine { progress };
    // Reads until the reported length is reached; a read of zero or less before then means the
    // data ended early and throws.
    while (position < result.frames)
    {
        const int n = source.read (left.data(), right.data(), kReadChunkFrames);
        if (n <= 0)
            throw RenderError { "cannot read the audio data of " + setup.inputName + ": the file ends early" };
        for (int offset = 0; offset < n;)
        {
            // With a plot, each chunk is split at the 0.1 s marks so loudness is sampled exactly
            // there: with 4410-frame rows, the first 16384-frame chunk is analysed as 4410, 4410,
            // 4410 and 3154 frames. Without a plot the chunk is analysed whole.
            const int take = plot ? (int) std::min<juce::int64> (n - offset, nextInputRow - (position + offset)) : n - offset;
            const float* channels[] = { left.data() + offset, right.data() + offset };
            inputAnalyser.add (channels, take);
            offset += take;
            if (plot && position + offset == nextInputRow)
            {
                std::lock_guard<std::mutex> guard (plotLock);
                plot->addInputLoudness ((double) nextInputRow / result.sampleRate, inputAnalyser.getShortTermLufs());
                nextInputRow += inputRowFrames;
            }
        }
        // The whole chunk enters the chain only after it has been measured.
        entry.push (left.data(), right.data(), n);
        position += n;
        progress.update (position);
    }
    // Called once after the last chunk; the wall time is taken after it returns.
    entry.finish();
    result.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    result.input = inputAnalyser.getStats();
    result.output = outputStage.getAnalyser().getStats();
    // The writer is finished first so its pending file can be decoded; the figures before encoding
    // are kept in beforeEncoding, and output becomes the decoded measurement.
    if (result.encoding.isLossy())
    {
        run.files.audio->finish();
        result.beforeEncoding = result.output;
        result.output = measureDecoded (run.files.audio->getPendingFile());
    }
    result.readouts = readings.getSummary();
    result.dithered = outputStage.isDithered();

    if (plot)
    {
        // Drawn only after the pass, once the subtitle's figures are known, into a pending file
        // that commit finalises with the others.
        plot->setTitle ("TavrinQ7s  |  " + setup.inputName, plotSubtitle (result, setup.plotTargetLufs));
        run.files.plot = std::make_unique<PendingFile> (targets.plot, "plot");
        if (! plot->writePng (run.files.plot->stream()))
            throw RenderError { "cannot draw the plot " + targets.plot.getFullPathName() };
    }
    return run;
}
} // namespace tavrin::render
