/*
 * Renders a list of input files in one run, each into a named file in an output folder and
 * optionally into meter-log and plot folders. runBatch first checks the shared folders and session
 * state and returns 2 if any check fails. It then checks every input in order, so that unreadable
 * inputs and clashing targets are found before rendering starts. Inputs are then rendered on up to
 * `jobs` threads, one of which is the calling thread, each taking the next index from an atomic
 * counter. Console output, the progress line and the counters are shared under one mutex. A
 * report, if requested, is written after every render is finished.
 */
#include "Batch.h"

#include "InputFile.h"
#include "RenderError.h"
#include "Renderer.h"
#include "Report.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

namespace tavrin::render
{
namespace
{
juce::File resolve (const juce::String& path)
{
    // A relative path is taken from the current working directory.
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

// Formats that can be written keep the input's name, and anything else gets a .wav name:
// "talk.mp3" becomes "talk.wav", while "song.FLAC" keeps its name, because the extension is
// lowercased before the test.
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
        // A report path of "-" has no file to check.
        if (options.reportPath.isNotEmpty() && options.reportPath != "-")
            checkOutputPath (resolve (options.reportPath), nullptr, "report");
        session = sessionStateFor (options);
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        // Setup failures return 2, which keeps them apart from per-file failures (1).
        return 2;
    }

    const int count = options.inputPaths.size();
    // With 3 inputs, jobs 0 and 8 hardware threads, this gives min(3, 8) = 3;
    // hardware_concurrency() may report 0, and std::max lifts that to 1. With no inputs, jobs is 0
    // and no worker loop body runs.
    const int jobs = std::min (count, options.jobs > 0 ? options.jobs : (int) std::max (1u, std::thread::hardware_concurrency()));

    // Inputs are checked in order, so that a later input never overwrites the files of an earlier
    // one that can be rendered; an input that cannot be read claims no files.
    std::vector<BatchEntry> entries ((size_t) count);
    std::vector<RenderTargets> targets ((size_t) count);
    std::set<juce::String> written;
    for (int i = 0; i < count; ++i)
    {
        const auto input = resolve (options.inputPaths[i]);
        auto& entry = entries[(size_t) i];
        auto& t = targets[(size_t) i];
        entry.input = input.getFullPathName();
        t.audio = batchOutputFor (input, outputFolder);
        const auto stem = input.getFileNameWithoutExtension();
        if (logFolder != juce::File())
            t.meterLog = logFolder.getChildFile (stem + ".csv");
        if (plotFolder != juce::File())
            t.plot = plotFolder.getChildFile (stem + ".png");
        try
        {
            // The reader opened here only proves the input can be read; renderOne opens the input
            // again to render it.
            openInput (input, options.audioStream);
            checkOutputPath (t.audio, &input, "output");
            // Empty targets (no meter log or plot folder) are skipped; set::insert reports a path
            // that is already taken, which makes this input fail.
            for (const auto& target : { t.audio, t.meterLog, t.plot })
                if (target != juce::File() && ! written.insert (target.getFullPathName()).second)
                    throw RenderError { "an earlier input already wrote " + target.getFullPathName() };
        }
        catch (const RenderError& e)
        {
            // The error is stored, not thrown, so the remaining inputs are still checked and the
            // failed one is reported when its turn comes.
            entry.error = e.message;
        }
    }

    // One file at a time shows its own progress; parallel jobs share a line counting files, and
    // each render then runs on a single thread.
    auto fileOptions = options;
    // Only a lone job renders with its own pipelining; parallel jobs already keep the cores busy.
    fileOptions.pipelined = jobs == 1;
    std::mutex outputLock;
    Progress batchProgress (! options.quiet && jobs > 1);
    int finished = 0, failed = 0, missed = 0;
    if (jobs > 1)
        batchProgress.start ("batch (" + juce::String (jobs) + " at once)", count);

    auto renderOne = [&] (int i) {
        auto& entry = entries[(size_t) i];
        const juce::File input (entry.input);
        Progress fileProgress (! options.quiet && jobs == 1);
        fileProgress.setPrefix ("[" + juce::String (i + 1) + "/" + juce::String (count) + "] ");
        std::optional<RenderResult> result;
        try
        {
            if (entry.error.isNotEmpty())
                throw RenderError { entry.error };
            auto reader = openInput (input, options.audioStream);
            result = renderSource (*reader.source, input.getFileName(), reader.lossy, targets[(size_t) i], fileOptions,
                                   session ? &*session : nullptr, fileProgress, reader.tags);
            result->inputName = input.getFullPathName();
        }
        catch (const RenderError& e)
        {
            entry.error = e.message;
        }

        // Everything below touches state shared between workers (console, counters, batch
        // progress), so one worker at a time reports.
        const std::lock_guard<std::mutex> guard (outputLock);
        // Clears the shared progress line before anything else is printed, and update() below
        // redraws it.
        batchProgress.finish();
        if (result)
        {
            // A summary goes to stderr only when no report is requested and quiet is off.
            if (options.reportPath.isEmpty() && ! options.quiet)
                std::cerr << summaryOf (*result) << std::flush;
            if (reportMissedTarget (*result, input.getFileName()))
                ++missed;
            // Each worker writes only the entry at its own index, so entries need no lock for the
            // report built after the join.
            entry.result = std::move (result);
        }
        else
        {
            printError (input.getFileName() + ": " + entry.error);
            ++failed;
        }
        batchProgress.update (++finished);
    };

    std::atomic<int> next { 0 };
    auto worker = [&] {
        // next++ hands each index out exactly once across threads; an index at or past count ends
        // the worker.
        for (int i; (i = next++) < count;)
            renderOne (i);
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j)
        threads.emplace_back (worker);
    // The calling thread is itself a worker, which is why only jobs - 1 extra threads are started.
    worker();
    for (auto& t : threads)
        t.join();
    batchProgress.finish();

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
    // A failure outranks a missed delivery target: any failed file gives 1, then a missed target
    // gives kExitTargetNotMet, else 0.
    return failed > 0 ? 1 : (missed > 0 ? kExitTargetNotMet : 0);
}
} // namespace tavrin::render
