/*
 * Runs stream mode: PCM is read from a file or standard input, pushed block by block through the
 * processing chain on one thread, and written out as it is made, with the input measured on the
 * way in. stream() opens the input before the output, builds the result's description, wires meter
 * readings (and an optional live meter log) into a RenderChain, then streams, flushes the chain,
 * finishes the output and records the measurements. runStream wraps it: the report path is checked
 * first, and the outcome is mapped to an exit status. The order is stop request, then an input cut
 * short, then a closed output reader or a RenderError.
 */
#include "stream/StreamRender.h"

#include "RenderError.h"
#include "chain/RenderChain.h"
#include "cli/ExitStatus.h"
#include "cli/PresetOptions.h"
#include "cli/StopSignal.h"
#include "output/OutputPaths.h"
#include "report/MeterLog.h"
#include "report/Report.h"
#include "stream/StreamInput.h"
#include "stream/StreamOutput.h"
#include "processor/PathDelay.h"
#include "processor/PluginProcessor.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <limits>
#include <optional>
#include <unistd.h>

namespace tavrin::render
{
namespace
{
// Programme length given to MeterReadings while the stream's length is still unknown; the real
// length is set through setProgrammeFrames once the input has ended.
constexpr juce::int64 kOpenEnded = std::numeric_limits<juce::int64>::max() / 4;

// A file descriptor for "-" or a path; closed with the object unless it is a standard stream.
struct Descriptor
{
    // "-" maps to stdin or stdout and stays unowned, so the destructor never closes a standard
    // stream. A path is resolved and opened with O_CLOEXEC; for writing it is created or truncated
    // with mode 0666, as reduced by the umask. A failed open throws, e.g. "cannot read /x/in.wav:
    // No such file or directory".
    Descriptor (const juce::String& path, bool forWriting)
    {
        if (path == "-")
        {
            fd = forWriting ? STDOUT_FILENO : STDIN_FILENO;
            return;
        }
        const auto file = resolvePath (path);
        fd = forWriting ? ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                        : ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        // errno is read in the throw expression right after open, before any other call can change
        // it.
        if (fd < 0)
            throw RenderError { juce::String ("cannot ") + (forWriting ? "write " : "read ") + file.getFullPathName() + ": "
                                + juce::String (std::strerror (errno)) };
        owned = true;
    }
    ~Descriptor()
    {
        if (owned)
            ::close (fd);
    }
    // Copying is deleted so that two objects can never close the same descriptor.
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int fd = -1;
    bool owned = false;
};

// The output stream's format: the input's, with --bits applied.
PcmFormat streamFormatFor (PcmFormat format, BitDepth bits)
{
    // With no --bits request the input's encoding is kept, so a 16-bit WAV in gives 16-bit out.
    if (const auto requested = requestedFormat (bits))
        format.encoding = pcmEncodingFor (*requested);
    return format;
}

// Reads the stream into the chain as it arrives, measuring the input, until it ends or a stop
// signal comes; returns the frames read.
juce::int64 streamThrough (StreamInput& input, StereoSink& entry, LoudnessAnalyser& inputAnalyser, int blockSize)
{
    // Two channel buffers are reused for every block.
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    juce::int64 frames = 0;
    // The stop flag is checked before each read, and a stop is treated like the end of input (n =
    // 0). Either way the loop exits normally and the caller still flushes the chain's tail.
    while (const int n = stopRequested() ? 0 : input.read (left.data(), right.data(), blockSize))
    {
        const float* channels[] = { left.data(), right.data() };
        // The analyser sees each block before it enters the chain, so its figures describe the
        // unprocessed input.
        inputAnalyser.add (channels, n);
        entry.push (left.data(), right.data(), n);
        frames += n;
    }
    return frames;
}

// Streams the input through; `cutShort` says why the input ended early, if it did.
RenderResult stream (const RenderOptions& options, juce::String& cutShort)
{
    // The session state may be empty; makeProcessor then gets nullptr.
    const auto session = sessionStateFor (options);
    const Descriptor inFd (options.inputPaths[0], false);
    std::optional<PcmFormat> raw;
    if (options.raw)
        raw = PcmFormat { options.rawRate, options.rawChannels, *options.raw };
    // For "-" the name used in the reader's messages is "stdin".
    StreamInput input (inFd.fd, options.inputPaths[0] == "-" ? juce::String ("stdin") : options.inputPaths[0], raw);
    // The format is known only after StreamInput has read the WAV header, or taken it from the raw
    // options. The output is opened after this, so an unreadable input never creates or truncates
    // the output file.
    const auto inFormat = input.getFormat();
    const auto outFormat = streamFormatFor (inFormat, options.bitDepth);
    const Descriptor outFd (options.outputPath, true);

    RenderResult result;
    result.inputName = options.inputPaths[0];
    // E.g. "WAV, " followed by the format's own description, or "raw PCM, " when --raw was given.
    result.inputFormat = (raw ? "raw PCM, " : "WAV, ") + inFormat.describe();
    result.outputFile = resolvePath (options.outputPath);
    result.outputFormat = outFormat.sampleFormat();
    describeProcessing (result, options, inFormat.sampleRate, inFormat.channels, options.alignsStream());
    // The output rate is the input rate: stream output is not resampled.
    result.outputRate = result.sampleRate;

    auto processor = makeProcessor (options, session ? &*session : nullptr);
    result.settings = readSettings (*processor);

    // Open-ended, on one thread, and the delayed tail is always flushed; only --align drops the
    // path delay from the start.
    StreamOutput output (outFd.fd, outFormat, ! raw);
    MeterReadings readings (result.processingRate, kOpenEnded, result.alignmentFrames);
    std::optional<MeterLog> log;
    // The meter log is written row by row as readings arrive, not at the end.
    if (options.meterLogPath.isNotEmpty())
    {
        log.emplace (resolvePath (options.meterLogPath), MeterLog::Mode::live);
        readings.addListener ([&log] (const MeterRow& row) { log->write (row); });
    }
    const ChainSettings chainSettings { result.sampleRate, result.processingRate, result.outputRate, result.channels,
                                        result.outputFormat, options.blockSize, kPathDelaySamples, result.alignmentFrames,
                                        std::nullopt, false };
    RenderChain chain (chainSettings, *processor, readings, output);

    LoudnessAnalyser inputAnalyser (result.channels, result.sampleRate);
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    // Order matters: the programme length is set only after all frames are read, then the chain's
    // delayed tail is flushed into the output. Only after that are the output's WAV lengths
    // completed and the log committed.
    result.frames = streamThrough (input, chain.entry(), inputAnalyser, options.blockSize);
    cutShort = input.getCutShort();
    readings.setProgrammeFrames (result.framesAt (result.processingRate));
    chain.entry().finish();
    output.finish();
    if (log)
        log->commit();
    // Time spent blocked waiting for input is subtracted, so wallSeconds measures processing only.
    result.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0 - input.getWaitingSeconds();

    recordMeasurements (result, inputAnalyser, chain.getOutputStage(), readings);
    auto& delivery = result.delivery;
    delivery.goal = goalInForce (result.settings);
    delivery.singlePass = true;
    // A stream gets exactly one pass with no correction gain, so the goal is judged on that pass's
    // output loudness and true peak.
    delivery.passes.push_back ({ 0.0, 0.0, result.output.integratedLufs, result.output.truePeakDbtp });
    delivery.met = deliveryMet (delivery.passes[0], delivery.goal);
    if (! delivery.met)
        delivery.reason = "a stream runs one pass: no correction";
    return result;
}
} // namespace

int runStream (const RenderOptions& options)
{
    // A reader that goes away shows up as EPIPE on the next write, not as a signal.
    std::signal (SIGPIPE, SIG_IGN);
    try
    {
        // The report path is checked before any input is consumed, so an unwritable report fails
        // early. "-" is left unchecked.
        if (options.reportPath.isNotEmpty() && options.reportPath != "-")
            checkOutputPath (resolvePath (options.reportPath), nullptr, "report");
        juce::String cutShort;
        const auto result = stream (options, cutShort);
        if (options.reportPath.isNotEmpty())
            writeReport (reportOf (result), options.reportPath);
        if (! options.quiet)
            std::cerr << streamSummaryOf (result) << std::flush;
        // A stop request takes precedence over an input cut short; both still leave a flushed,
        // finished output.
        if (stopRequested())
        {
            reportStopped ("the stream ended there, with its tail flushed");
            return kExitStopped;
        }
        // What arrived was processed and flushed; the status says the input was cut.
        if (cutShort.isNotEmpty())
        {
            // The cut-short message is printed after the summary, and the run fails even though
            // the output is complete.
            printError (cutShort);
            return kExitFailed;
        }
        return kExitDone;
    }
    catch (const OutputClosed&)
    {
        // With the reader gone there is nobody to receive more output, so only a one-line note
        // goes to stderr, and only when not quiet.
        if (! options.quiet)
            std::cerr << "tavrinq7s-render: the output stream was closed by its reader" << std::endl;
        return kExitOutputClosed;
    }
    catch (const RenderError& e)
    {
        // Every other failure is one line on stderr with a failure status.
        printError (e.message);
        return kExitFailed;
    }
}
} // namespace tavrin::render
