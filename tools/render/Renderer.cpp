#include "Renderer.h"

#include "Alignment.h"
#include "AudioFileReader.h"
#include "DemoProgramme.h"
#include "HostedProcessor.h"
#include "LoudnessPlot.h"
#include "MeterLog.h"
#include "OutputStage.h"
#include "PendingFile.h"
#include "RenderError.h"
#include "Report.h"
#include "Resampler.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <iostream>
#include <optional>

namespace tavrin::render
{
namespace
{
constexpr double kModelRate = 48000.0;
constexpr int kReadChunkFrames = 16384;
constexpr double kInputRowSeconds = 0.1;

juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    return a == b || (a.exists() && b.exists() && juce::File (a.getLinkedTarget()) == juce::File (b.getLinkedTarget()));
}

juce::String plotSubtitle (const RenderResult& r, float targetLufs)
{
    auto lufs = [] (double v) { return std::isfinite (v) ? juce::String (v, 1) : juce::String ("-"); };
    return "Integrated loudness: input " + lufs (r.input.integratedLufs) + " LUFS, output "
           + lufs (r.output.integratedLufs) + " LUFS (target " + juce::String (targetLufs, 1) + ")   Output true peak "
           + lufs (r.output.truePeakDbtp) + " dBTP   " + juce::String (r.sampleRate, 0) + " Hz, "
           + juce::String (r.durationSeconds(), 1) + " s";
}
} // namespace

void printError (const juce::String& message)
{
    std::cerr << "tavrinq7s-render: error: " << message << std::endl;
}

void checkOutputPath (const juce::File& output, const juce::File* input, const juce::String& what)
{
    if (input != nullptr && sameFile (output, *input))
        throw RenderError { what + " path is the input file: choose another " + what };
    if (output.isDirectory())
        throw RenderError { what + " path is a folder: " + output.getFullPathName() };
    const auto dir = output.getParentDirectory();
    if (! dir.isDirectory())
        throw RenderError { what + " folder does not exist: " + dir.getFullPathName() };
    if (! dir.hasWriteAccess())
        throw RenderError { what + " folder is not writable: " + dir.getFullPathName() };
}

RenderResult renderSource (StereoSource& source, const juce::String& inputName, bool inputLossy,
                           const RenderTargets& targets, const RenderOptions& options,
                           const juce::MemoryBlock* sessionState, Progress& progress)
{
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    auto& format = outputFormatFor (formats, targets.audio);

    RenderResult result;
    result.inputName = inputName;
    result.inputFormat = source.getDescription();
    if (! inputLossy)
        result.inputFormat << ", " << juce::String (source.getBitsPerSample()) << (source.isFloatingPoint() ? "-bit float" : "-bit");
    result.outputFile = targets.audio;
    result.outputFormat = chooseSampleFormat (format, options.bitDepth, source.getBitsPerSample(),
                                              source.isFloatingPoint(), inputLossy);
    result.channels = source.getNumChannels();
    result.sampleRate = source.getSampleRate();
    result.processingRate = options.nativeRate ? result.sampleRate : kModelRate;
    result.frames = source.getLengthInFrames();
    result.blockSize = options.blockSize;
    result.aligned = options.align;
    result.alignmentFrames = alignmentDelayFrames (options.align);

    auto processor = std::make_unique<TavrinQ7AudioProcessor>();
    if (sessionState != nullptr)
        processor->setStateInformation (sessionState->getData(), (int) sessionState->getSize());
    applyParameterValues (*processor, options.parameterValues);
    result.settings = readSettings (*processor);
    const float targetLufs = result.settings.valueOf ("LUFS Target", -16.0f);

    const bool resample = result.processingRate != result.sampleRate;
    const auto processedFrames = resample ? std::llround ((double) result.frames * result.processingRate / result.sampleRate)
                                          : result.frames;

    // The chain, built from its end.
    AudioFileWriter writer (format, targets.audio, result.sampleRate, result.channels, result.outputFormat);
    OutputStage outputStage (writer, result.channels, result.sampleRate, result.outputFormat);
    ExactLength exactLength (result.frames, outputStage);
    std::optional<Resampler> backToFileRate;
    if (resample)
        backToFileRate.emplace (result.processingRate, result.sampleRate, exactLength);
    LeadingTrim trim (result.alignmentFrames, resample ? static_cast<StereoSink&> (*backToFileRate) : exactLength);

    MeterReadings readings (result.processingRate, processedFrames, result.alignmentFrames);
    std::optional<MeterLog> meterLog;
    if (targets.meterLog != juce::File())
    {
        meterLog.emplace (targets.meterLog);
        readings.addListener ([&meterLog] (const MeterRow& row) { meterLog->write (row); });
    }
    std::optional<LoudnessPlot> plot;
    if (targets.plot != juce::File())
    {
        plot.emplace (result.durationSeconds(), targetLufs);
        readings.addListener ([&plot] (const MeterRow& row) { plot->addOutputRow (row); });
    }

    HostedProcessor hosted (*processor, result.processingRate, options.blockSize, result.alignmentFrames, trim, readings);
    std::optional<Resampler> toModelRate;
    if (resample)
        toModelRate.emplace (result.sampleRate, result.processingRate, hosted);
    StereoSink& entry = resample ? static_cast<StereoSink&> (*toModelRate) : hosted;

    // Stream the programme through.
    LoudnessAnalyser inputAnalyser (result.channels, result.sampleRate);
    const auto inputRowFrames = std::max<juce::int64> (1, std::llround (result.sampleRate * kInputRowSeconds));
    juce::int64 nextInputRow = inputRowFrames;
    std::vector<float> left ((size_t) kReadChunkFrames), right ((size_t) kReadChunkFrames);
    juce::int64 position = 0;

    const double startMs = juce::Time::getMillisecondCounterHiRes();
    progress.start (inputName, result.frames);
    const struct ClearProgressLine
    {
        Progress& progress;
        ~ClearProgressLine() { progress.finish(); } // also when the render fails, before its error line
    } clearProgressLine { progress };
    while (position < result.frames)
    {
        const int n = source.read (left.data(), right.data(), kReadChunkFrames);
        if (n <= 0)
            throw RenderError { "cannot read the audio data of " + inputName + ": the file ends early" };
        for (int offset = 0; offset < n;)
        {
            const int take = plot ? (int) std::min<juce::int64> (n - offset, nextInputRow - (position + offset)) : n - offset;
            const float* channels[] = { left.data() + offset, right.data() + offset };
            inputAnalyser.add (channels, take);
            offset += take;
            if (plot && position + offset == nextInputRow)
            {
                plot->addInputLoudness ((double) nextInputRow / result.sampleRate, inputAnalyser.getShortTermLufs());
                nextInputRow += inputRowFrames;
            }
        }
        entry.push (left.data(), right.data(), n);
        position += n;
        progress.update (position);
    }
    entry.finish();
    result.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    result.input = inputAnalyser.getStats();
    result.output = outputStage.getAnalyser().getStats();
    result.readouts = readings.getSummary();
    result.dithered = outputStage.isDithered();

    // Everything is complete: put the files in place.
    std::optional<PendingFile> plotFile;
    if (plot)
    {
        plot->setTitle ("TavrinQ7s  |  " + inputName, plotSubtitle (result, targetLufs));
        plotFile.emplace (targets.plot, "plot");
        if (! plot->writePng (plotFile->stream()))
            throw RenderError { "cannot draw the plot " + targets.plot.getFullPathName() };
    }
    writer.commit();
    if (meterLog)
        meterLog->commit();
    if (plotFile)
        plotFile->commit();
    return result;
}

std::optional<juce::MemoryBlock> sessionStateFor (const RenderOptions& options)
{
    if (! options.presets.changesSession() && options.presets.saveStateFile.isEmpty())
        return std::nullopt;
    juce::MemoryBlock state;
    if (const auto error = buildSessionState (options, state); error.isNotEmpty())
        throw RenderError { error };
    return state;
}

int runRender (const RenderOptions& options)
{
    try
    {
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);

        RenderTargets targets;
        targets.audio = resolve (options.outputPath);
        if (options.meterLogPath.isNotEmpty())
            targets.meterLog = resolve (options.meterLogPath);
        if (options.plotPath.isNotEmpty())
            targets.plot = resolve (options.plotPath);

        std::unique_ptr<StereoSource> source;
        std::optional<juce::File> input;
        bool lossy = false;
        juce::String inputName = "demo programme";
        if (options.demo)
            source = std::make_unique<DemoSource>();
        else
        {
            input = resolve (options.inputPaths[0]);
            auto reader = std::make_unique<AudioFileReader> (formats, *input);
            lossy = reader->isLossy();
            inputName = input->getFileName();
            source = std::move (reader);
        }

        const juce::File* in = input ? &*input : nullptr;
        checkOutputPath (targets.audio, in, "output");
        outputFormatFor (formats, targets.audio);
        const std::pair<juce::File, const char*> extras[] = { { targets.meterLog, "meter log" },
                                                              { targets.plot, "plot" } };
        for (const auto& [file, what] : extras)
            if (file != juce::File())
            {
                checkOutputPath (file, in, what);
                if (sameFile (file, targets.audio))
                    throw RenderError { juce::String (what) + " path is the output file: choose another " + what };
            }
        if (options.reportPath.isNotEmpty() && options.reportPath != "-")
            checkOutputPath (resolve (options.reportPath), in, "report");

        const auto session = sessionStateFor (options);
        Progress progress (! options.quiet);
        auto result = renderSource (*source, inputName, lossy, targets, options, session ? &*session : nullptr, progress);
        if (input)
            result.inputName = input->getFullPathName();

        if (options.reportPath.isNotEmpty())
            writeReport (reportOf (result), options.reportPath);
        else if (! options.quiet)
            std::cerr << summaryOf (result) << std::flush;
        return 0;
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        return 1;
    }
}
} // namespace tavrin::render
