/*
 * Renders one or more delivery passes from a single read of the source. Each trim gets its own
 * processor and RenderChain, every chain is fed the same blocks, and the input is measured
 * alongside. Once streaming ends, each pass's measurements are recorded, and lossy outputs are
 * measured again from the decoded file. completePass then finishes a chosen pass: a spooled PCM
 * output is rewritten with the final gain, readouts and meter rows are shifted by that gain, and
 * the meter log and plot are written as pending files. PassFiles::commit makes the pending files
 * final.
 */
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
#include <optional>

namespace tavrin::render
{
namespace
{
// The block size for reading the source, decoding a lossy output and reading back the spool.
constexpr int kReadChunkFrames = 16384;
// Input short-term readings for the plot come every 0.1 s: 4800 frames at 48 kHz.
constexpr double kInputRowSeconds = 0.1;

juce::String plotSubtitle (const RenderResult& r, double targetLufs)
{
    // Non-finite values, such as the -inf of a silent programme, print as "-".
    auto lufs = [] (double v) { return std::isfinite (v) ? juce::String (v, 1) : juce::String ("-"); };
    return "Integrated loudness: input " + lufs (r.input.integratedLufs) + " LUFS, output "
           + lufs (r.output.integratedLufs) + " LUFS (target " + juce::String (targetLufs, 1) + ")   Output true peak "
           + lufs (r.output.truePeakDbtp) + " dBTP   " + juce::String (r.sampleRate, 0) + " Hz, "
           + juce::String (r.durationSeconds(), 1) + " s";
}

// The file's figures as a player decodes it.
LoudnessStats measureDecoded (const juce::File& file)
{
    // The file is decoded, so the figures include the codec's effect on loudness and true peak.
    // The loop ends when read returns 0 and checks for a stop signal between blocks.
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
    // Rescales the source length to another rate: 441000 frames at 44.1 kHz become 480000 at 48
    // kHz. Equal rates skip the rounding.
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
    // The bit depth is shown only for non-lossy inputs; for a lossy input the decoder's sample
    // format says nothing about the file.
    if (! setup.inputLossy)
        result.inputFormat << ", " << juce::String (source.getBitsPerSample()) << (source.isFloatingPoint() ? "-bit float" : "-bit");
    result.outputFile = setup.targets.audio;
    describeProcessing (result, options, source.getSampleRate(), source.getNumChannels(), options.alignsFile());
    result.frames = source.getLengthInFrames();
    // A non-null pcmFormat means a PCM writer handles the extension. Otherwise the output is
    // encoded at the option's bitrate, or the format's default, and at the encoder's rate, which
    // may differ from the processing sample rate.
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

// The input's loudness, and its short-term loudness every 100 ms for the plots.
struct InputMeter
{
    // rowFrames is kept at least 1 so add() can always advance. nextRow starts one row in, so the
    // first input point lands at 0.1 s.
    InputMeter (const RenderResult& r, std::vector<LoudnessPlot*> plotsToFeed)
        : analyser (r.channels, r.sampleRate), plots (std::move (plotsToFeed)), sampleRate (r.sampleRate),
          rowFrames (std::max<juce::int64> (1, std::llround (r.sampleRate * kInputRowSeconds))), nextRow (rowFrames)
    {
    }

    void add (const float* left, const float* right, int n, juce::int64 position)
    {
        // With plots to feed, each block is split at row boundaries so a short-term reading is
        // taken exactly every rowFrames frames. For example, with rowFrames 4800 and a block
        // starting at 16384, nextRow is 19200, so 2816 frames go in first. Without plots the block
        // goes in whole.
        for (int offset = 0; offset < n;)
        {
            const int take = ! plots.empty() ? (int) std::min<juce::int64> (n - offset, nextRow - (position + offset)) : n - offset;
            const float* channels[] = { left + offset, right + offset };
            analyser.add (channels, take);
            offset += take;
            if (! plots.empty() && position + offset == nextRow)
            {
                for (auto* plot : plots)
                    plot->addInputLoudness ((double) nextRow / sampleRate, analyser.getShortTermLufs());
                nextRow += rowFrames;
            }
        }
    }

    LoudnessAnalyser analyser;
    std::vector<LoudnessPlot*> plots;
    double sampleRate;
    juce::int64 rowFrames, nextRow;
};

// Reads the whole source once into every chain; stops with RenderStopped when a stop signal came.
void streamThrough (const PassSetup& setup, const std::vector<StereoSink*>& entries, InputMeter& meter,
                    juce::int64 frames, Progress& progress)
{
    // The loop runs to the expected frame count, not to end-of-stream: a read returning nothing
    // before `frames` means the audio ends before its stated length.
    std::vector<float> left ((size_t) kReadChunkFrames), right ((size_t) kReadChunkFrames);
    for (juce::int64 position = 0; position < frames;)
    {
        throwIfStopped();
        const int n = setup.source.read (left.data(), right.data(), kReadChunkFrames);
        if (n <= 0)
            throw RenderError { "cannot read the audio data of " + setup.inputName + ": the file ends early" };
        meter.add (left.data(), right.data(), n, position);
        for (auto* entry : entries)
            entry->push (left.data(), right.data(), n);
        position += n;
        progress.update (position);
    }
    // finish() is called only after every frame has been pushed, so each chain flushes its tail
    // once.
    for (auto* entry : entries)
        entry->finish();
}

// One processor's chain of a pass, from its entry to its (pending or spooled) output.
struct PassChain
{
    PassChain (const PassSetup& setup, PassTrims trims, juce::AudioFormat* pcmFormat)
        : run { describePass (setup, pcmFormat), {}, false, {}, {} }
    {
        auto& result = run.result;
        const auto& options = setup.options;
        // The trims are set before readSettings, so the recorded settings are the ones this pass
        // runs with.
        processor = makeProcessor (options, setup.sessionState);
        processor->setDeliveryTrims (trims.loudnessDb, trims.ceilingDb);
        result.settings = readSettings (*processor);

        // Only PCM outputs are spooled. The spool is a float WAV at the target's pending path, so
        // completePass can apply a final gain later without another render, and float keeps
        // samples above full scale intact until then.
        run.spooled = setup.spoolOutput && pcmFormat != nullptr;
        // The spool holds the output as the output stage had it before rounding: folded to mono
        // where the file is mono, at the output rate, in float.
        const SampleFormat spoolFormat { 32, true };
        if (run.spooled)
        {
            juce::WavAudioFormat wav;
            run.files.audio = std::make_unique<AudioFileWriter> (wav, setup.targets.audio, result.outputRate, result.channels, spoolFormat);
        }
        else
            run.files.audio = openOutput (setup, result, pcmFormat);

        // The readings are sized to the programme's length at the processing rate, with the same
        // alignment offset the chain uses.
        readings = std::make_unique<MeterReadings> (result.processingRate, framesAt (result, result.processingRate), result.alignmentFrames);
        const bool drawn = setup.targets.plot != juce::File() || setup.targets.keepPlot;
        // Meter rows are kept in memory whenever a log or a plot is wanted, because both are
        // written only in completePass, once the final gain is known.
        if (setup.targets.meterLog != juce::File() || drawn)
            readings->addListener ([rows = &run.meterRows] (const MeterRow& row) { rows->push_back (row); });
        if (drawn)
            run.plot = std::make_shared<LoudnessPlot> (result.durationSeconds(), (float) setup.plotTargetLufs);

        const ChainSettings chainSettings { result.sampleRate, result.processingRate, result.outputRate, result.channels,
                                            run.spooled ? spoolFormat : result.outputFormat, options.blockSize,
                                            result.alignmentFrames, result.alignmentFrames,
                                            framesAt (result, result.outputRate), options.pipelined };
        chain = std::make_unique<RenderChain> (chainSettings, *processor, *readings, *run.files.audio);
    }

    PassRun run;
    std::unique_ptr<TavrinQ7AudioProcessor> processor;
    std::unique_ptr<MeterReadings> readings;
    std::unique_ptr<RenderChain> chain;
};

// Writes the spooled output into the pass's real output file, scaled by `gain`.
void writeFromSpool (const PassSetup& setup, PassRun& run, float gain)
{
    auto& result = run.result;
    // The spool writer must be finished before its pending file can be read back.
    run.files.audio->finish();
    juce::WavAudioFormat wav;
    // The reader takes the stream; passing true lets it delete the stream if opening fails.
    std::unique_ptr<juce::AudioFormatReader> spool (
        wav.createReaderFor (run.files.audio->getPendingFile().createInputStream().release(), true));
    if (spool == nullptr)
        throw RenderError { "cannot read back the spooled output " + run.files.audio->getPendingFile().getFullPathName() };

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    // The real output is opened now with its own format, and the stage rounds to the output's
    // sample format and may dither.
    auto output = openOutput (setup, result, outputFormatFor (formats, setup.targets.audio));
    OutputStage stage (*output, result.channels, result.outputRate, result.outputFormat);
    juce::AudioBuffer<float> buffer ((int) spool->numChannels, kReadChunkFrames);
    for (juce::int64 position = 0; position < spool->lengthInSamples;)
    {
        throwIfStopped();
        const int n = (int) std::min<juce::int64> (kReadChunkFrames, spool->lengthInSamples - position);
        spool->read (&buffer, 0, n, position, true, true);
        buffer.applyGain (0, n, gain);
        // A mono spool is already folded: the stage folds L = R back to the same samples.
        stage.push (buffer.getReadPointer (0), buffer.getReadPointer (buffer.getNumChannels() - 1), n);
        position += n;
    }
    // The output is measured after the gain, so the result describes the file actually written.
    result.output = stage.getAnalyser().getStats();
    result.dithered = stage.isDithered();
    run.files.audio = std::move (output); // the spool goes
}

template <typename Lufs>
Lufs shifted (Lufs lufs, double gainDb)
{
    // Readings at or below -80 stay put, as do non-finite ones, so an empty reading does not turn
    // into, say, -78 after a +2 dB gain.
    constexpr Lufs kMeterFloor = -80; // the readouts' "nothing measured yet"
    return std::isfinite (lufs) && lufs > kMeterFloor ? (Lufs) (lufs + gainDb) : lufs;
}

// The readouts and meter rows (the log's and the plot's) as they read after the final gain.
void moveLoudness (PassRun& run, double gainDb)
{
    // With no gain, the readouts and rows stay as measured.
    if (gainDb == 0.0)
        return;
    auto& r = run.result.readouts;
    r.finalLongTermLufs = shifted (r.finalLongTermLufs, gainDb);
    r.maxMomentaryLufs = shifted (r.maxMomentaryLufs, gainDb);
    r.maxShortTermLufs = shifted (r.maxShortTermLufs, gainDb);
    for (auto& row : run.meterRows)
    {
        row.momentaryLufs = shifted (row.momentaryLufs, gainDb);
        row.shortTermLufs = shifted (row.shortTermLufs, gainDb);
        row.longTermLufs = shifted (row.longTermLufs, gainDb);
    }
}
} // namespace

void PassFiles::commit()
{
    // The audio file always exists, while the meter log and plot are committed only when they were
    // created.
    audio->commit();
    if (meterLog)
        meterLog->commit();
    if (plot)
        plot->commit();
}

std::vector<PassRun> renderPasses (const PassSetup& setup, const std::vector<PassTrims>& trims,
                                   const juce::String& progressLabel, Progress& progress)
{
    // The source is rewound because an earlier call may already have read it through.
    setup.source.rewind();
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    auto* pcmFormat = outputFormatFor (formats, setup.targets.audio);

    // Each processor runs on its own thread, and so do converting back, measuring and writing;
    // reading, measuring the input and converting to the processing rate stay on this one.
    std::vector<std::unique_ptr<PassChain>> chains;
    std::vector<StereoSink*> entries;
    std::vector<LoudnessPlot*> plots;
    for (const auto& t : trims)
    {
        // entries collects each chain's input, so streamThrough can hand every block to all chains
        // in turn.
        chains.push_back (std::make_unique<PassChain> (setup, t, pcmFormat));
        entries.push_back (&chains.back()->chain->entry());
        if (chains.back()->run.plot)
            plots.push_back (chains.back()->run.plot.get());
    }
    // The input meter and progress use the first chain's description. Every chain describes the
    // same source, so its rate, channels and frame count apply to all of them.
    const auto& first = chains.front()->run.result;
    InputMeter inputMeter (first, plots);
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    progress.start (progressLabel, first.frames);
    // A scope guard clears the progress line on every exit path, including exceptions.
    const struct ClearProgressLine
    {
        Progress& progress;
        ~ClearProgressLine() { progress.finish(); } // also when the render fails, before its error line
    } clearProgressLine { progress };
    streamThrough (setup, entries, inputMeter, first.frames, progress);
    // All passes rendered together share one wall time.
    const double wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;

    std::vector<PassRun> runs;
    for (auto& c : chains)
    {
        c->run.result.wallSeconds = wallSeconds;
        auto& result = c->run.result;
        recordMeasurements (result, inputMeter.analyser, c->chain->getOutputStage(), *c->readings);
        // The chain is destroyed before its files are touched, so its threads have stopped
        // writing.
        c->chain.reset(); // its threads end before the files move on
        // For a lossy pass, the pre-encoder figures are kept in beforeEncoding, and output is
        // replaced by the decoded file's.
        if (result.encoding.isLossy())
        {
            c->run.files.audio->finish();
            result.beforeEncoding = result.output;
            result.output = measureDecoded (c->run.files.audio->getPendingFile());
        }
        runs.push_back (std::move (c->run));
    }
    return runs;
}

void completePass (const PassSetup& setup, PassRun& run, double gainDb)
{
    auto& result = run.result;
    if (run.spooled)
        writeFromSpool (setup, run, juce::Decibels::decibelsToGain ((float) gainDb, -1000.0f));
    moveLoudness (run, gainDb);
    // The meter log is written from rows that already carry the final gain.
    if (setup.targets.meterLog != juce::File())
    {
        run.files.meterLog = std::make_unique<MeterLog> (setup.targets.meterLog, MeterLog::Mode::pending, setup.meterLogNote);
        for (const auto& row : run.meterRows)
            run.files.meterLog->write (row);
    }
    if (run.plot)
    {
        for (const auto& row : run.meterRows)
            run.plot->addOutputRow (row);
        run.plot->setTitle ("TavrinQ7s  |  " + setup.inputName, plotSubtitle (result, setup.plotTargetLufs));
        if (setup.targets.keepPlot)
            result.plot = run.plot;
    }
    // When a plot path is set, PassChain always created run.plot, so it can be drawn here.
    if (setup.targets.plot != juce::File())
    {
        run.files.plot = std::make_unique<PendingFile> (setup.targets.plot, "plot");
        if (! run.plot->writePng (run.files.plot->stream()))
            throw RenderError { "cannot draw the plot " + setup.targets.plot.getFullPathName() };
    }
}
} // namespace tavrin::render
