#include "Batch.h"

#include "AudioFileReader.h"
#include "RenderError.h"
#include "Renderer.h"
#include "Report.h"

#include <iostream>
#include <set>

namespace tavrin::render
{
namespace
{
juce::File resolve (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::File existingFolder (const juce::String& path, const juce::String& what)
{
    const auto folder = resolve (path);
    if (! folder.isDirectory())
        throw RenderError { what + " folder does not exist: " + folder.getFullPathName() };
    if (! folder.hasWriteAccess())
        throw RenderError { what + " folder is not writable: " + folder.getFullPathName() };
    return folder;
}
} // namespace

juce::File batchOutputFor (const juce::File& input, const juce::File& folder)
{
    const auto ext = input.getFileExtension().toLowerCase();
    const bool writable = ext == ".wav" || ext == ".aiff" || ext == ".aif" || ext == ".flac";
    return folder.getChildFile (writable ? input.getFileName() : input.getFileNameWithoutExtension() + ".wav");
}

int runBatch (const RenderOptions& options)
{
    juce::File outputFolder, logFolder, plotFolder;
    std::optional<juce::MemoryBlock> session;
    try
    {
        outputFolder = existingFolder (options.outputFolder, "output");
        if (options.meterLogPath.isNotEmpty())
            logFolder = existingFolder (options.meterLogPath, "meter log");
        if (options.plotPath.isNotEmpty())
            plotFolder = existingFolder (options.plotPath, "plot");
        if (options.reportPath.isNotEmpty() && options.reportPath != "-")
            checkOutputPath (resolve (options.reportPath), nullptr, "report");
        session = sessionStateFor (options);
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        return 2;
    }

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    Progress progress (! options.quiet);
    std::vector<BatchEntry> entries;
    std::set<juce::String> written;
    int failed = 0, missed = 0;

    for (int i = 0; i < options.inputPaths.size(); ++i)
    {
        const auto input = resolve (options.inputPaths[i]);
        BatchEntry entry { input.getFullPathName(), std::nullopt, {} };
        try
        {
            RenderTargets targets;
            targets.audio = batchOutputFor (input, outputFolder);
            const auto stem = input.getFileNameWithoutExtension();
            if (logFolder != juce::File())
                targets.meterLog = logFolder.getChildFile (stem + ".csv");
            if (plotFolder != juce::File())
                targets.plot = plotFolder.getChildFile (stem + ".png");

            AudioFileReader reader (formats, input);
            checkOutputPath (targets.audio, &input, "output");
            for (const auto& target : { targets.audio, targets.meterLog, targets.plot })
                if (target != juce::File() && ! written.insert (target.getFullPathName()).second)
                    throw RenderError { "an earlier input already wrote " + target.getFullPathName() };

            progress.setPrefix ("[" + juce::String (i + 1) + "/" + juce::String (options.inputPaths.size()) + "] ");
            entry.result = renderSource (reader, input.getFileName(), reader.isLossy(), targets, options,
                                         session ? &*session : nullptr, progress);
            entry.result->inputName = input.getFullPathName();
            if (options.reportPath.isEmpty() && ! options.quiet)
                std::cerr << summaryOf (*entry.result) << std::flush;
            if (reportMissedTarget (*entry.result, input.getFileName()))
                ++missed;
        }
        catch (const RenderError& e)
        {
            entry.error = e.message;
            printError (input.getFileName() + ": " + e.message);
            ++failed;
        }
        entries.push_back (std::move (entry));
    }

    if (options.reportPath.isNotEmpty())
    {
        try
        {
            writeReport (batchReportOf (entries), options.reportPath);
        }
        catch (const RenderError& e)
        {
            printError (e.message);
            return 1;
        }
    }
    if (failed > 0 && ! options.quiet)
        std::cerr << "tavrinq7s-render: " << failed << " of " << options.inputPaths.size() << " files failed" << std::endl;
    if (missed > 0 && ! options.quiet)
        std::cerr << "tavrinq7s-render: " << missed << " of " << options.inputPaths.size() << " files missed the delivery target" << std::endl;
    return failed > 0 ? 1 : (missed > 0 ? kExitTargetNotMet : 0);
}
} // namespace tavrin::render
