/*
 * Turns command-line options into a delivered render. runRender resolves each path against the
 * working directory and opens the input or the demo source. It rejects bad output, meter log, plot
 * and report paths before any audio is processed. renderSource then renders whole passes and
 * measures each one, adjusting the loudness and ceiling trims until the goal holds, the trims stop
 * changing or the pass limit is reached. It keeps the run nearest the goal and commits only that
 * run's files, after the loop. Errors travel as RenderError and end as one stderr line and exit
 * status 1.
 */
#include "Renderer.h"

#include "AudioFileReader.h"
#include "InputFile.h"
#include "DemoProgramme.h"
#include "RenderError.h"
#include "Report.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <iostream>
#include <optional>

namespace tavrin::render
{
namespace
{
// Relative paths are taken against the current working directory.
juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Equal paths match at once; otherwise two existing files match when their linked targets are
// equal, so a symlink to the input counts as the input.
bool sameFile (const juce::File& a, const juce::File& b)
{
    return a == b || (a.exists() && b.exists() && juce::File (a.getLinkedTarget()) == juce::File (b.getLinkedTarget()));
}
} // namespace

void printError (const juce::String& message)
{
    std::cerr << "tavrinq7s-render: error: " << message << std::endl;
}

// The checks run in order (same as the input, a folder, parent missing, parent unwritable) and the
// first that fails throws. A null input skips the first check, as for the demo.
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
                           const juce::MemoryBlock* sessionState, Progress& progress, const MediaTags& tags)
{
    PassSetup setup { source, inputName, inputLossy, targets, options, sessionState };
    setup.tags = tags;

    // The goal: the command line's, else the loudness target and ceiling in force.
    const auto settings = readSettings (*makeProcessor (setup));
    // -16 and -1 are the defaults handed to valueOf for the two parameters.
    const DeliveryGoal parameters { settings.valueOf ("LUFS Target", -16.0f), settings.valueOf ("True Peak dBFS", -1.0f) };
    DeliveryOutcome delivery;
    delivery.singlePass = options.singlePass;
    delivery.goal.targetLufs = options.targetLufs.value_or (parameters.targetLufs);
    delivery.goal.ceilingDbtp = options.ceilingDbtp.value_or (parameters.ceilingDbtp);
    // The plot is drawn against the goal in force, which the command line may override.
    setup.plotTargetLufs = delivery.goal.targetLufs;

    // Rounding through float makes each recorded pass hold the trims renderPass actually gives the
    // processor, so the comparison of consecutive trims below compares rendered values.
    const auto asHeld = [] (DeliveryPass p) { // the trims as the processor holds them
        p.loudnessTrimDb = (float) p.loudnessTrimDb;
        p.ceilingTrimDb = (float) p.ceilingTrimDb;
        return p;
    };
    // A single pass starts from a default DeliveryPass; otherwise firstTrims derives the trims
    // from the goal and the processor's own parameters.
    auto trims = asHeld (options.singlePass ? DeliveryPass {} : firstTrims (delivery.goal, parameters));

    const int passLimit = options.singlePass ? 1 : kMaxPasses;
    std::optional<PassRun> delivered;
    double wallSeconds = 0.0;
    for (int pass = 1; pass <= passLimit; ++pass)
    {
        const auto label = pass == 1 ? inputName : inputName + " (pass " + juce::String (pass) + ")";
        auto run = renderPass (setup, { (float) trims.loudnessTrimDb, (float) trims.ceilingTrimDb }, label, progress);
        wallSeconds += run.result.wallSeconds;

        auto measured = trims;
        measured.integratedLufs = run.result.output.integratedLufs;
        measured.truePeakDbtp = run.result.output.truePeakDbtp;
        delivery.passes.push_back (measured);

        // The first run is always kept; a later run replaces it only when bestPass picks the
        // newest pass, so deliveredPass and delivered always refer to the same run.
        if (! delivered || bestPass (delivery.passes, delivery.goal) == delivery.passes.size() - 1)
        {
            delivered = std::move (run);
            delivery.deliveredPass = delivery.passes.size() - 1;
        }
        if (deliveryMet (measured, delivery.goal))
            break;
        // Only after pass 1 can a goal be judged unreachable, from the output measurement, the
        // input statistics and the duration; the loop then stops with that reason.
        if (pass == 1)
            if (auto reason = unreachableReason (measured, delivered->result.input, delivered->result.durationSeconds()))
            {
                delivery.reason = *reason;
                break;
            }
        if (pass == passLimit)
            break;
        const auto next = asHeld (nextTrims (delivery.passes, delivery.goal, parameters));
        // nextTrims sees every pass so far; unchanged trims would give an identical file, so no
        // further pass is rendered.
        if (next.loudnessTrimDb == trims.loudnessTrimDb && next.ceilingTrimDb == trims.ceilingTrimDb)
            break; // the same trims would render the same file again
        trims = next;
    }

    // The kept pass, not necessarily the last one rendered, decides whether the goal was met.
    const auto& chosen = delivery.passes[delivery.deliveredPass];
    delivery.met = deliveryMet (chosen, delivery.goal);
    // A reason set by unreachableReason is kept; otherwise single pass gets fixed text and
    // multi-pass gets missedReason from the kept pass and the pass count.
    if (! delivery.met && delivery.reason.isEmpty())
        delivery.reason = options.singlePass ? juce::String ("single pass: no correction")
                                             : missedReason (chosen, delivery.goal, (int) delivery.passes.size());

    // delivered is always set because pass 1 sets it. The summed wall time of all passes replaces
    // the kept run's own, and commit comes last so files appear only once every pass finished
    // without throwing.
    auto result = std::move (delivered->result);
    result.wallSeconds = wallSeconds;
    result.delivery = std::move (delivery);
    delivered->files.commit();
    return result;
}

bool reportMissedTarget (const RenderResult& result, const juce::String& name)
{
    // Single-pass renders never count as missing the target, so they exit 0 even when the goal is
    // missed.
    if (result.delivery.met || result.delivery.singlePass)
        return false;
    std::cerr << "tavrinq7s-render: " << name << ": target not met: " << result.delivery.reason << std::endl;
    return true;
}

std::optional<juce::MemoryBlock> sessionStateFor (const RenderOptions& options)
{
    // Nothing is built when the presets leave the session unchanged and no state file is asked
    // for; a non-empty error text from buildSessionState becomes a RenderError.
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

        InputFile source;
        std::optional<juce::File> input;
        // The demo has no input file, so input stays empty and the null pointer below skips the
        // same-as-input checks.
        juce::String inputName = "demo programme";
        if (options.demo)
            source.source = std::make_unique<DemoSource>();
        else
        {
            // Only the first input path is used by this command.
            input = resolve (options.inputPaths[0]);
            source = openInput (*input, options.audioStream);
            inputName = input->getFileName();
        }

        const juce::File* in = input ? &*input : nullptr;
        checkOutputPath (targets.audio, in, "output");
        // With no output format for the extension, the target is taken as lossy and its encoder
        // must be available before rendering starts.
        if (outputFormatFor (formats, targets.audio) == nullptr)
            checkEncoderAvailable (*lossyFormatFor (targets.audio));
        const std::pair<juce::File, const char*> extras[] = { { targets.meterLog, "meter log" },
                                                              { targets.plot, "plot" } };
        // Unset targets equal juce::File() and are skipped; set ones must also differ from the
        // audio output.
        for (const auto& [file, what] : extras)
            if (file != juce::File())
            {
                checkOutputPath (file, in, what);
                if (sameFile (file, targets.audio))
                    throw RenderError { juce::String (what) + " path is the output file: choose another " + what };
            }
        // A report path of "-" is not a file, so it gets no path check.
        if (options.reportPath.isNotEmpty() && options.reportPath != "-")
            checkOutputPath (resolve (options.reportPath), in, "report");

        const auto session = sessionStateFor (options);
        Progress progress (! options.quiet);
        auto result = renderSource (*source.source, inputName, source.lossy, targets, options, session ? &*session : nullptr,
                                    progress, source.tags);
        // The report names the input by its full path, while the missed-target message keeps the
        // short file name.
        if (input)
            result.inputName = input->getFullPathName();

        // When a report is written, the summary is not printed.
        if (options.reportPath.isNotEmpty())
            writeReport (reportOf (result), options.reportPath);
        else if (! options.quiet)
            std::cerr << summaryOf (result) << std::flush;
        // Exit statuses: 0, kExitTargetNotMet (3) for a missed target, 1 for any RenderError.
        return reportMissedTarget (result, inputName) ? kExitTargetNotMet : 0;
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        return 1;
    }
}
} // namespace tavrin::render
