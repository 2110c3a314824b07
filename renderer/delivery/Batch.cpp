#include "delivery/Batch.h"

#include "RenderError.h"
#include "cli/ExitStatus.h"
#include "cli/PresetOptions.h"
#include "delivery/Delivery.h"
#include "input/InputFile.h"
#include "output/OutputPaths.h"
#include "report/Report.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

namespace tavrin::render
{
namespace
{
// The folders and the session every file of the batch shares.
struct BatchSetup
{
    juce::File outputFolder, logFolder, plotFolder;
    std::optional<juce::MemoryBlock> session;
};

BatchSetup prepareBatch (const RenderOptions& options)
{
    BatchSetup setup;
    setup.outputFolder = existingFolder (options.outputFolder, "output");
    if (options.meterLogPath.isNotEmpty())
        setup.logFolder = existingFolder (options.meterLogPath, "meter log");
    if (options.plotPath.isNotEmpty())
        setup.plotFolder = existingFolder (options.plotPath, "plot");
    if (options.reportPath.isNotEmpty() && options.reportPath != "-")
        checkOutputPath (resolvePath (options.reportPath), nullptr, "report");
    setup.session = sessionStateFor (options);
    return setup;
}

// One input of the batch: where it writes, and what became of it.
struct BatchFile
{
    BatchEntry entry;
    RenderTargets targets;
};

// Inputs are checked in order, so that a later input never overwrites the files of an earlier
// one that can be rendered; an input that cannot be read claims no files.
std::vector<BatchFile> claimTargets (const RenderOptions& options, const BatchSetup& setup)
{
    std::vector<BatchFile> files ((size_t) options.inputPaths.size());
    std::set<juce::String> written;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto input = resolvePath (options.inputPaths[(int) i]);
        auto& [entry, t] = files[i];
        entry.input = input.getFullPathName();
        t.audio = batchOutputFor (input, setup.outputFolder);
        const auto stem = input.getFileNameWithoutExtension();
        if (setup.logFolder != juce::File())
            t.meterLog = setup.logFolder.getChildFile (stem + ".csv");
        if (setup.plotFolder != juce::File())
            t.plot = setup.plotFolder.getChildFile (stem + ".png");
        try
        {
            probeInput (input, options.audioStream);
            checkOutputPath (t.audio, &input, "output");
            for (const auto& target : { t.audio, t.meterLog, t.plot })
                if (target != juce::File() && ! written.insert (target.getFullPathName()).second)
                    throw RenderError { "an earlier input already wrote " + target.getFullPathName() };
        }
        catch (const RenderError& e)
        {
            entry.error = e.message;
        }
    }
    return files;
}

// Renders the files on `jobs` threads. One file at a time shows its own progress; parallel jobs
// share a line counting files, and each render then runs on a single thread.
class BatchRun
{
public:
    BatchRun (const RenderOptions& o, const BatchSetup& s, std::vector<BatchFile>& f, int jobCount)
        : options (o), fileOptions (o), setup (s), files (f), jobs (jobCount), batchProgress (! o.quiet && jobCount > 1)
    {
        fileOptions.pipelined = jobs == 1;
    }

    void run()
    {
        if (jobs > 1)
            batchProgress.start ("batch (" + juce::String (jobs) + " at once)", (juce::int64) files.size());
        auto worker = [this] {
            for (int i; (i = next++) < (int) files.size();)
                renderOne ((size_t) i);
        };
        std::vector<std::thread> threads;
        for (int j = 1; j < jobs; ++j)
            threads.emplace_back (worker);
        worker();
        for (auto& t : threads)
            t.join();
        batchProgress.finish();
    }

    int failed = 0, missed = 0;

private:
    void renderOne (size_t i)
    {
        auto& [entry, targets] = files[i];
        const juce::File input (entry.input);
        Progress fileProgress (! options.quiet && jobs == 1);
        fileProgress.setPrefix ("[" + juce::String (i + 1) + "/" + juce::String (files.size()) + "] ");
        std::optional<RenderResult> result;
        try
        {
            if (entry.error.isNotEmpty())
                throw RenderError { entry.error };
            auto reader = openInput (input, options.audioStream);
            result = deliver (*reader.source, input.getFileName(), reader.lossy, targets, fileOptions,
                              setup.session ? &*setup.session : nullptr, fileProgress, reader.tags);
            result->inputName = input.getFullPathName();
        }
        catch (const RenderError& e)
        {
            entry.error = e.message;
        }
        report (entry, std::move (result), input);
    }

    void report (BatchEntry& entry, std::optional<RenderResult> result, const juce::File& input)
    {
        const std::lock_guard<std::mutex> guard (outputLock);
        batchProgress.finish();
        if (result)
        {
            if (options.reportPath.isEmpty() && ! options.quiet)
                std::cerr << summaryOf (*result) << std::flush;
            if (reportMissedTarget (*result, input.getFileName()))
                ++missed;
            entry.result = std::move (result);
        }
        else
        {
            printError (input.getFileName() + ": " + entry.error);
            ++failed;
        }
        batchProgress.update (++finished);
    }

    const RenderOptions& options;
    RenderOptions fileOptions;
    const BatchSetup& setup;
    std::vector<BatchFile>& files;
    const int jobs;
    std::mutex outputLock;
    Progress batchProgress;
    int finished = 0;
    std::atomic<int> next { 0 };
};
} // namespace

juce::File batchOutputFor (const juce::File& input, const juce::File& folder)
{
    const auto ext = input.getFileExtension().toLowerCase();
    const bool writable = ext == ".wav" || ext == ".aiff" || ext == ".aif" || ext == ".flac";
    return folder.getChildFile (writable ? input.getFileName() : input.getFileNameWithoutExtension() + ".wav");
}

int runBatch (const RenderOptions& options)
{
    BatchSetup setup;
    try
    {
        setup = prepareBatch (options);
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        return kExitBadSetup;
    }

    auto files = claimTargets (options, setup);
    const int count = (int) files.size();
    const int jobs = std::min (count, options.jobs > 0 ? options.jobs : (int) std::max (1u, std::thread::hardware_concurrency()));
    BatchRun batch (options, setup, files, jobs);
    batch.run();

    if (options.reportPath.isNotEmpty())
    {
        std::vector<BatchEntry> entries;
        for (auto& file : files)
            entries.push_back (std::move (file.entry));
        try
        {
            writeReport (batchReportOf (entries), options.reportPath);
        }
        catch (const RenderError& e)
        {
            printError (e.message);
            return kExitFailed;
        }
    }
    if (batch.failed > 0 && ! options.quiet)
        std::cerr << "tavrinq7s-render: " << batch.failed << " of " << count << " files failed" << std::endl;
    if (batch.missed > 0 && ! options.quiet)
        std::cerr << "tavrinq7s-render: " << batch.missed << " of " << count << " files missed the delivery target" << std::endl;
    return batch.failed > 0 ? kExitFailed : (batch.missed > 0 ? kExitTargetNotMet : kExitDone);
}
} // namespace tavrin::render
