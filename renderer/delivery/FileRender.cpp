/*
 * Runs a single-file or demo render from the command-line options. It resolves the output, meter
 * log and plot paths, then opens the input or builds a generated demo source. Every target is
 * checked before any processing starts, and only then does deliver() get the source. The result
 * becomes a report or a stderr summary. A stop signal and RenderError are both caught here and
 * turned into exit statuses, and reportMissedTarget separates a missed target from a completed
 * one.
 */
#include "delivery/FileRender.h"

#include "RenderError.h"
#include "cli/ExitStatus.h"
#include "cli/PresetOptions.h"
#include "cli/StopSignal.h"
#include "delivery/Delivery.h"
#include "input/AudioFileReader.h"
#include "input/DemoProgramme.h"
#include "input/InputFile.h"
#include "output/AudioFileWriter.h"
#include "output/LossyFormat.h"
#include "output/OutputPaths.h"
#include "report/Report.h"

#include <iostream>
#include <optional>

namespace tavrin::render
{
namespace
{
RenderTargets targetsFor (const RenderOptions& options)
{
    // The meter log and plot stay default-constructed files when they were not asked for;
    // checkTargets and the pass code read an empty juce::File as "none".
    RenderTargets targets;
    targets.audio = resolvePath (options.outputPath);
    if (options.meterLogPath.isNotEmpty())
        targets.meterLog = resolvePath (options.meterLogPath);
    if (options.plotPath.isNotEmpty())
        targets.plot = resolvePath (options.plotPath);
    return targets;
}

// Every file the render writes can be written, and none is the input or another's. Throws RenderError.
void checkTargets (const RenderTargets& targets, const juce::File* input, const RenderOptions& options)
{
    checkOutputPath (targets.audio, input, "output");
    checkOutputFormat (targets.audio);
    // Each optional file that was given must pass the same output checks as the audio, and must
    // not be the audio file itself, or one write would replace the other.
    const std::pair<juce::File, const char*> extras[] = { { targets.meterLog, "meter log" }, { targets.plot, "plot" } };
    for (const auto& [file, what] : extras)
        if (file != juce::File())
        {
            checkOutputPath (file, input, what);
            if (sameFile (file, targets.audio))
                throw RenderError { juce::String (what) + " path is the output file: choose another " + what };
        }
    // A report path of "-" means standard output, so there is no file to check.
    if (options.reportPath.isNotEmpty() && options.reportPath != "-")
        checkOutputPath (resolvePath (options.reportPath), input, "report");
}
} // namespace

void checkOutputFormat (const juce::File& output)
{
    // A PCM writer from the registered formats is tried first. Only when none claims the extension
    // is the output taken as lossy, and then its encoder must be available.
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    if (outputFormatFor (formats, output) == nullptr)
        checkEncoderAvailable (*lossyFormatFor (output));
}

int runRender (const RenderOptions& options)
{
    try
    {
        const auto targets = targetsFor (options);
        InputFile source;
        std::optional<juce::File> input;
        juce::String inputName = "demo programme";
        // The demo has no input file, so `input` stays empty and checkTargets gets null: there is
        // no input for an output to clash with.
        if (options.demo)
            source.source = std::make_unique<DemoSource>();
        else
        {
            // Only the first input path is rendered by this command.
            input = resolvePath (options.inputPaths[0]);
            source = openInput (*input, options.audioStream);
            inputName = input->getFileName();
        }
        // This runs after the input is opened, so outputs are compared with the resolved input
        // file, and before deliver(), so nothing is processed towards a path that would fail.
        checkTargets (targets, input ? &*input : nullptr, options);

        const auto session = sessionStateFor (options);
        Progress progress (! options.quiet);
        auto result = deliver (*source.source, inputName, source.lossy, targets, options, session ? &*session : nullptr,
                               progress, source.tags);
        // The report names the input by its full path; the messages above use only the file name.
        if (input)
            result.inputName = input->getFullPathName();

        if (options.reportPath.isNotEmpty())
            writeReport (reportOf (result), options.reportPath);
        else if (! options.quiet)
            std::cerr << summaryOf (result) << std::flush;
        return reportMissedTarget (result, inputName) ? kExitTargetNotMet : kExitDone;
    }
    catch (const RenderStopped&)
    {
        reportStopped ("nothing written");
        return kExitStopped;
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        return kExitFailed;
    }
}
} // namespace tavrin::render
