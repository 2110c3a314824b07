/*
 * Renders a PCM stream in one pass. Descriptor opens the input and output, with "-" meaning stdin
 * or stdout, and StreamInput reads WAV or raw PCM. stream builds the chain from its output end
 * backwards, so each stage is constructed with the stage it feeds. Blocks read from the input are
 * analysed for input loudness and pushed into the chain's entry; at end of input the chain is
 * flushed and the output finished. The measurements fill a RenderResult with a single delivery
 * pass. runStream ignores SIGPIPE and maps a closed reader and render errors to exit statuses.
 */
#include "StreamRender.h"

#include "Alignment.h"
#include "HostedProcessor.h"
#include "MeterLog.h"
#include "OutputStage.h"
#include "RenderError.h"
#include "RenderPass.h"
#include "Renderer.h"
#include "Report.h"
#include "Resampler.h"
#include "StreamInput.h"
#include "StreamOutput.h"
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
// A quarter of the int64 maximum, handed to MeterReadings as the length while the stream's real
// length is unknown.
constexpr juce::int64 kOpenEnded = std::numeric_limits<juce::int64>::max() / 4;

// A file descriptor for "-" or a path; closed with the object unless it is a standard stream.
struct Descriptor
{
    Descriptor (const juce::String& path, bool forWriting)
    {
        // For "-", owned stays false so the destructor leaves the standard stream open.
        if (path == "-")
        {
            fd = forWriting ? STDOUT_FILENO : STDIN_FILENO;
            return;
        }
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        // Output files are created or truncated with mode 0666, subject to the umask; O_CLOEXEC
        // keeps the descriptor out of child processes.
        fd = forWriting ? ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                        : ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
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
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int fd = -1;
    bool owned = false;
};

// The output stream's format: the input's, with --bits applied.
PcmFormat streamFormatFor (PcmFormat format, BitDepth bits)
{
    // Only the encoding changes; rate and channel count stay the input's, and sameAsInput keeps
    // the input's encoding too.
    switch (bits)
    {
        case BitDepth::int16: format.encoding = PcmEncoding::s16; break;
        case BitDepth::int24: format.encoding = PcmEncoding::s24; break;
        case BitDepth::float32: format.encoding = PcmEncoding::f32; break;
        case BitDepth::sameAsInput: break;
    }
    return format;
}

RenderResult stream (const RenderOptions& options)
{
    // Built before any descriptor is opened, so a failing preset or state option throws before the
    // output is touched.
    const auto session = sessionStateFor (options);
    const Descriptor inFd (options.inputPaths[0], false);
    std::optional<PcmFormat> raw;
    if (options.raw)
        raw = PcmFormat { options.rawRate, options.rawChannels, *options.raw };
    StreamInput input (inFd.fd, options.inputPaths[0] == "-" ? juce::String ("stdin") : options.inputPaths[0], raw);
    const auto inFormat = input.getFormat();
    const auto outFormat = streamFormatFor (inFormat, options.bitDepth);
    // The output is opened only after the input's format has been read, so a bad input header
    // leaves an existing output file untruncated.
    const Descriptor outFd (options.outputPath, true);

    RenderResult result;
    result.inputName = options.inputPaths[0];
    result.inputFormat = (raw ? "raw PCM, " : "WAV, ") + inFormat.describe();
    result.outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.outputPath);
    // Bits come from the byte width, e.g. s24 is 3 bytes, giving 24; only f32 counts as float.
    result.outputFormat = { outFormat.bytesPerSample() * 8, outFormat.encoding == PcmEncoding::f32 };
    result.channels = inFormat.channels;
    result.sampleRate = result.outputRate = inFormat.sampleRate;
    // Processing may run at another rate, but the output keeps the input's rate.
    result.processingRate = processingRateFor (options, result.sampleRate);
    result.blockSize = options.blockSize;
    result.aligned = options.alignStream;
    // With --align the leading kPathDelaySamples frames are dropped; without it nothing is
    // trimmed.
    result.alignmentFrames = options.alignStream ? kPathDelaySamples : 0;

    auto processor = makeProcessor (options, session ? &*session : nullptr);
    result.settings = readSettings (*processor);
    const DeliveryGoal goal { result.settings.valueOf ("LUFS Target", -16.0f), result.settings.valueOf ("True Peak dBFS", -1.0f) };

    // The chain, built from its end: as for a file, but open-ended, and the delayed tail is always
    // flushed; only --align drops the path delay from the start.
    StreamOutput output (outFd.fd, outFormat, ! raw);
    OutputStage outputStage (output, result.channels, result.sampleRate, result.outputFormat);
    const bool resample = result.processingRate != result.sampleRate;
    std::optional<Resampler> back;
    if (resample)
        back.emplace (result.processingRate, result.sampleRate, outputStage);
    // The trim sits before the output-side resampler, so the alignment frames are counted at the
    // processing rate, matching the path delay.
    LeadingTrim trim (result.alignmentFrames, resample ? static_cast<StereoSink&> (*back) : outputStage);

    // Meters run at the processing rate with the open-ended length and skip the same alignment
    // frames as the audio.
    MeterReadings readings (result.processingRate, kOpenEnded, result.alignmentFrames);
    std::optional<MeterLog> log;
    if (options.meterLogPath.isNotEmpty())
    {
        log.emplace (juce::File::getCurrentWorkingDirectory().getChildFile (options.meterLogPath), MeterLog::Mode::live);
        readings.addListener ([&log] (const MeterRow& row) { log->write (row); });
    }
    HostedProcessor hosted (*processor, result.processingRate, options.blockSize, kPathDelaySamples, trim, readings);
    std::optional<Resampler> in;
    if (resample)
        in.emplace (result.sampleRate, result.processingRate, hosted);
    // The entry is the input-side resampler when the rates differ, else the hosted processor
    // itself.
    StereoSink& entry = resample ? static_cast<StereoSink&> (*in) : hosted;

    LoudnessAnalyser inputAnalyser (result.channels, result.sampleRate);
    std::vector<float> left ((size_t) options.blockSize), right ((size_t) options.blockSize);
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    // The loop ends when read returns 0; the last block may hold fewer than blockSize frames.
    while (const int n = input.read (left.data(), right.data(), options.blockSize))
    {
        const float* channels[] = { left.data(), right.data() };
        inputAnalyser.add (channels, n);
        entry.push (left.data(), right.data(), n);
        result.frames += n;
    }
    // The length is given in processing-rate frames: 48000 frames at 44100 Hz processed at 88200
    // Hz gives 96000. It is set before finish flushes the delayed tail.
    readings.setProgrammeFrames (resample ? std::llround ((double) result.frames * result.processingRate / result.sampleRate)
                                          : result.frames);
    entry.finish();
    output.finish();
    if (log)
        log->commit();
    // Time spent waiting for input is subtracted, so a slow pipe does not count as processing
    // time.
    result.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0 - input.getWaitingSeconds();

    result.input = inputAnalyser.getStats();
    result.output = outputStage.getAnalyser().getStats();
    result.readouts = readings.getSummary();
    result.dithered = outputStage.isDithered();
    result.delivery.goal = goal;
    result.delivery.singlePass = true;
    // The one pass record carries zero trims and the output's measurements.
    result.delivery.passes.push_back ({ 0.0, 0.0, result.output.integratedLufs, result.output.truePeakDbtp });
    result.delivery.met = deliveryMet (result.delivery.passes[0], goal);
    if (! result.delivery.met)
        result.delivery.reason = "a stream runs one pass: no correction";
    return result;
}
} // namespace

int runStream (const RenderOptions& options)
{
    // A reader that goes away shows up as EPIPE on the next write, not as a signal.
    std::signal (SIGPIPE, SIG_IGN);
    try
    {
        // The report path is checked before streaming begins; with no input file there is nothing
        // to compare against.
        if (options.reportPath.isNotEmpty() && options.reportPath != "-")
            checkOutputPath (juce::File::getCurrentWorkingDirectory().getChildFile (options.reportPath), nullptr, "report");
        const auto result = stream (options);
        if (options.reportPath.isNotEmpty())
            writeReport (reportOf (result), options.reportPath);
        // Unlike runRender, the summary is printed even when a report is written.
        if (! options.quiet)
            std::cerr << streamSummaryOf (result) << std::flush;
        // A stream exits 0 even when its goal is missed, since it runs a single pass.
        return 0;
    }
    catch (const OutputClosed&)
    {
        // The message obeys --quiet, but kExitOutputClosed (4) is returned either way.
        if (! options.quiet)
            std::cerr << "tavrinq7s-render: the output stream was closed by its reader" << std::endl;
        return kExitOutputClosed;
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        return 1;
    }
}
} // namespace tavrin::render
