/*
 * Renders a batch in stages. prepareBatch reads the rows, checks the folders and record paths, and
 * loads the session the rows share. claimRows then turns each row of this shard into a BatchFile,
 * prepares it and claims its output files in row order. removeLeftovers deletes the temporary
 * files that sit beside those targets. BatchRun renders the rows on worker threads and counts
 * outcomes under one lock. Last, writeRecords writes the summary and report, and runBatch turns
 * the counts into an exit status. runSummarize only reads the sidecars already on disk.
 */
#include "delivery/Batch.h"
#include "delivery/UsableCores.h"

#include "RenderError.h"
#include "cli/ExitStatus.h"
#include "cli/PresetOptions.h"
#include "cli/StopSignal.h"
#include "delivery/Delivery.h"
#include "delivery/FileRender.h"
#include "delivery/Manifest.h"
#include "delivery/Sidecar.h"
#include "input/InputFile.h"
#include "output/OutputPaths.h"
#include "report/Report.h"
#include "report/Summary.h"

#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tavrin::render
{
namespace
{
// The rows, the folders and the session every row of the batch shares.
struct BatchSetup
{
    std::vector<BatchRow> rows;
    juce::File logFolder, plotFolder;
    // Null when sessionStateFor gives nothing; rows that name no session of their own all hold
    // this one pointer.
    std::shared_ptr<const juce::MemoryBlock> session;
};

std::shared_ptr<const juce::MemoryBlock> sharedSession (const RenderOptions& options)
{
    auto state = sessionStateFor (options);
    // The state is moved into a single shared block, so every row that uses the batch session
    // points at the same memory.
    return state ? std::make_shared<const juce::MemoryBlock> (std::move (*state)) : nullptr;
}

BatchSetup prepareBatch (const RenderOptions& options)
{
    BatchSetup setup;
    // A manifest takes precedence over the input paths; the output folder is checked only when the
    // rows come from the inputs.
    if (options.manifestPath.isNotEmpty())
        setup.rows = readManifest (resolvePath (options.manifestPath));
    else
        setup.rows = rowsForInputs (options.inputPaths, existingFolder (options.outputFolder, "output"), options.outputFormat);
    if (options.meterLogPath.isNotEmpty())
        setup.logFolder = existingFolder (options.meterLogPath, "meter log");
    if (options.plotPath.isNotEmpty())
        setup.plotFolder = existingFolder (options.plotPath, "plot");
    // A report path of "-" skips the file check and reaches writeReport unchanged.
    if (options.reportPath.isNotEmpty() && options.reportPath != "-")
        checkOutputPath (resolvePath (options.reportPath), nullptr, "report");
    if (options.summaryPath.isNotEmpty())
        checkOutputPath (resolvePath (options.summaryPath), nullptr, "summary");
    // The session is loaded last, so a bad folder or record path throws before any session work.
    setup.session = sharedSession (options);
    return setup;
}

// One row of this shard: its options, where it writes, and what became of it.
struct BatchFile
{
    BatchRow row;
    RenderOptions options;
    std::shared_ptr<const juce::MemoryBlock> session; // the batch's, or the row's own preset or state
    RenderTargets targets;
    juce::var settings;
    BatchEntry entry;
    juce::var report;     // the render's, or the matching sidecar's for a skipped row
    // stopped is set when the render threw RenderStopped; skipped is set when --skip-done found a
    // matching sidecar report.
    bool stopped = false, skipped = false;
    bool clashed = false; // its output is an earlier row's
};

// The meter log and plot take the output's stem in their own folders. For example, an output
// /out/a.wav with folders /logs and /plots gives /logs/a.csv and /plots/a.png; an unset folder
// leaves that target empty.
RenderTargets targetsFor (const BatchRow& row, const BatchSetup& setup)
{
    RenderTargets t;
    t.audio = row.output;
    const auto stem = row.output.getFileNameWithoutExtension();
    if (setup.logFolder != juce::File())
        t.meterLog = setup.logFolder.getChildFile (stem + ".csv");
    if (setup.plotFolder != juce::File())
        t.plot = setup.plotFolder.getChildFile (stem + ".png");
    return t;
}

// A row that overrides preset, preset-file or state gets a session built from its own options
// instead of the batch's.
bool namesSession (const BatchRow& row)
{
    for (const auto& [column, value] : row.overrides)
        if (column == "preset" || column == "preset-file" || column == "state")
            return true;
    return false;
}

// The row's options, session and settings, and whether its input and output can be used. Throws RenderError.
void prepareRow (BatchFile& f, const BatchSetup& setup)
{
    juce::String error;
    if (! applyOverrides (f.options, f.row, error))
        throw RenderError { error };
    // This must follow applyOverrides, because sharedSession reads the row's overridden options.
    f.session = namesSession (f.row) ? sharedSession (f.options) : setup.session;
    probeInput (f.row.input, f.options.audioStream);
    checkOutputPath (f.targets.audio, &f.row.input, "output");
    checkOutputFormat (f.targets.audio);
    // The settings are computed last, from the final options, session and output; they are stored
    // in sidecars and compared by --skip-done.
    f.settings = settingsOf (f.options, f.session.get(), f.targets.audio);
}

// A failed row's sidecar, so that a summary of the folders counts it; best effort.
void recordFailure (const BatchFile& f)
{
    const auto& output = f.row.output;
    // Nothing is written when the row has no output, when an earlier row claimed that output (its
    // sidecar would be overwritten), when the output is the input itself, or when the output
    // folder does not exist.
    if (output == juce::File() || f.clashed || sameFile (output, f.row.input) || ! output.getParentDirectory().isDirectory())
        return;
    try
    {
        // A sidecar that cannot be written is ignored; the row's error is already held in its
        // entry.
        writeReport (failedSidecar (f.row.input, output, f.settings, f.entry.error), sidecarFor (output).getFullPathName());
    }
    catch (const RenderError&)
    {
    }
}

// Claims the files of a row in the batch's order; returns why not when an earlier row has one.
juce::String claim (std::set<juce::String>& written, const RenderTargets& targets)
{
    // All three targets are checked before any is inserted, so a row that clashes on one file
    // claims none. For example, a unique audio path with a meter log equal to row 1's returns the
    // message and adds nothing.
    const juce::File files[] = { targets.audio, targets.meterLog, targets.plot };
    for (const auto& file : files)
        if (file != juce::File() && written.count (file.getFullPathName()) > 0)
            return "an earlier row already writes " + file.getFullPathName();
    for (const auto& file : files)
        if (file != juce::File())
            written.insert (file.getFullPathName());
    return {};
}

// Rows claim their files in order, so that a later row never overwrites the files of an earlier
// one. A row of this shard claims them only when it can be rendered, so an input that cannot be
// read claims nothing; a row of another shard, which is not opened here, claims them by its paths.
std::vector<BatchFile> claimRows (const RenderOptions& options, const BatchSetup& setup)
{
    std::vector<BatchFile> files;
    std::set<juce::String> written;
    for (size_t i = 0; i < setup.rows.size(); ++i)
    {
        const auto& row = setup.rows[i];
        const auto targets = targetsFor (row, setup);
        // Every shard walks all rows in the same order, so each shard sees the same claims without
        // opening the other shards' inputs.
        if (! options.shard.owns (i))
        {
            if (row.error.isEmpty())
                claim (written, targets);
            continue;
        }
        auto& f = files.emplace_back();
        f.row = row;
        f.options = options;
        f.targets = targets;
        // The input is recorded before anything can throw, so a failed row still names its input.
        f.entry.input = row.input.getFullPathName();
        try
        {
            if (row.error.isNotEmpty())
                throw RenderError { row.error };
            prepareRow (f, setup);
            // The claim is made only after prepareRow succeeded, so a row that cannot be rendered
            // leaves its paths free for later rows.
            const auto clash = claim (written, targets);
            f.clashed = clash.isNotEmpty();
            if (f.clashed)
                throw RenderError { clash };
        }
        catch (const RenderError& e)
        {
            // The row's location is prefixed unless the message already starts with it, so it
            // appears only once.
            f.entry.error = e.message.startsWith (row.where()) ? e.message : row.where() + e.message;
        }
    }
    // Failure sidecars are written only after every row has claimed, and only for outputs no row
    // claimed, so they never land on a path a rendered row owns.
    for (const auto& f : files)
        if (f.entry.error.isNotEmpty() && written.count (f.row.output.getFullPathName()) == 0)
            recordFailure (f);
    return files;
}

// Temporary files a killed run left beside the targets of this shard's rows; each folder is
// listed once, before any render of this run starts.
void removeLeftovers (const std::vector<BatchFile>& files)
{
    // Maps each folder path to its files matching the temp pattern, so each folder is listed only
    // once.
    std::map<juce::String, juce::Array<juce::File>> hidden;
    for (const auto& f : files)
        for (const auto& target : { f.targets.audio, f.targets.meterLog, f.targets.plot, sidecarFor (f.targets.audio) })
        {
            // Rows that already failed, and empty targets, are left alone.
            if (target == juce::File() || ! f.entry.error.isEmpty())
                continue;
            const auto folder = target.getParentDirectory();
            auto [entry, added] = hidden.try_emplace (folder.getFullPathName());
            if (added)
                entry->second = folder.findChildFiles (juce::File::findFiles, false, ".*_temp*");
            for (const auto& candidate : entry->second)
                if (PendingFile::isPendingFor (candidate, target))
                    candidate.deleteFile();
        }
}

// Renders the rows on `jobs` threads. One row at a time shows its own progress; parallel jobs
// share a line counting rows, and each render then runs on a single thread.
class BatchRun
{
public:
    // The shared progress line is active only when output is not quiet and more than one job runs.
    BatchRun (const RenderOptions& o, std::vector<BatchFile>& f, int jobCount)
        : options (o), files (f), jobs (jobCount), batchProgress (! o.quiet && jobCount > 1)
    {
    }

    void run()
    {
        if (jobs > 1)
            batchProgress.start ("batch (" + juce::String (jobs) + " at once)", (juce::int64) files.size());
        auto worker = [this] {
            // The atomic next++ hands each index to exactly one thread; once a stop is requested,
            // no thread takes a new row.
            for (int i; ! stopRequested() && (i = next++) < (int) files.size();)
                renderOne ((size_t) i);
        };
        std::vector<std::thread> threads;
        // This starts jobs − 1 extra threads; the calling thread runs the last worker itself.
        for (int j = 1; j < jobs; ++j)
            threads.emplace_back (worker);
        worker();
        for (auto& t : threads)
            t.join();
        batchProgress.finish();
    }

    // These counters are written only inside report under outputLock, and are read after run() has
    // joined every thread.
    int failed = 0, missed = 0, skipped = 0, stopped = 0;

private:
    void renderOne (size_t i)
    {
        auto& f = files[i];
        // Only rows with no error look for a matching sidecar; an object under its "report" marks
        // the row as skipped.
        if (f.entry.error.isEmpty() && options.skipDone)
            f.report = matchingSidecar (f.row.input, f.targets.audio, f.settings)["report"];
        f.skipped = f.report.isObject();
        if (f.skipped)
            return report (f, std::nullopt);
        Progress fileProgress (! options.quiet && jobs == 1);
        fileProgress.setPrefix ("[" + juce::String (i + 1) + "/" + juce::String (files.size()) + "] ");
        std::optional<RenderResult> result;
        // A row that failed in claimRows is rethrown here so it is counted by the same path;
        // recordFailure is not repeated, since claimRows already tried it.
        const bool started = f.entry.error.isEmpty();
        try
        {
            if (! started)
                throw RenderError { f.entry.error };
            // The old sidecar is deleted before rendering, so a render that fails or stops cannot
            // leave one that --skip-done would match.
            sidecarFor (f.targets.audio).deleteFile();
            auto reader = openInput (f.row.input, f.options.audioStream);
            result = deliver (*reader.source, f.row.input.getFileName(), reader.lossy, f.targets, f.options, f.session.get(),
                              fileProgress, reader.tags);
            result->inputName = f.row.input.getFullPathName();
            f.report = reportOf (*result);
            // The sidecar is written only after deliver has returned its result.
            writeReport (deliveredSidecar (f.row.input, f.targets.audio, f.settings, f.report), sidecarFor (f.targets.audio).getFullPathName());
        }
        catch (const RenderStopped&)
        {
            f.stopped = true;
            // A stopped row gets no failure sidecar.
            f.entry.error = juce::String ("stopped by ") + stopSignalName() + ": not written";
        }
        catch (const RenderError& e)
        {
            f.entry.error = e.message.startsWith (f.row.where()) ? e.message : f.row.where() + e.message;
            if (started)
                recordFailure (f);
        }
        report (f, std::move (result));
    }

    void report (BatchFile& f, std::optional<RenderResult> result)
    {
        // The lock keeps stderr messages, the counters and finished consistent across workers.
        const std::lock_guard<std::mutex> guard (outputLock);
        batchProgress.finish();
        const auto name = f.row.input.getFileName();
        if (f.stopped)
            ++stopped;
        else if (f.entry.error.isNotEmpty())
        {
            printError (name + ": " + f.entry.error);
            ++failed;
        }
        else if (! result)
        {
            if (! options.quiet)
                std::cerr << "tavrinq7s-render: " << name << ": skipped: " << f.targets.audio.getFileName()
                          << " and its sidecar match" << std::endl;
            ++skipped;
            // A skipped row counts as missed unless its stored report says the delivery was met or
            // was a single pass.
            missed += (bool) f.report["delivery"]["met"] || (bool) f.report["delivery"]["singlePass"] ? 0 : 1;
        }
        else
        {
            // A per-file summary goes to stderr only when no report path is set and output is not
            // quiet.
            if (options.reportPath.isEmpty() && ! options.quiet)
                std::cerr << summaryOf (*result) << std::flush;
            if (reportMissedTarget (*result, name))
                ++missed;
            f.entry.result = std::move (result);
        }
        batchProgress.update (++finished);
    }

    const RenderOptions& options;
    std::vector<BatchFile>& files;
    const int jobs;
    std::mutex outputLock;
    Progress batchProgress;
    int finished = 0;
    std::atomic<int> next { 0 };
};

std::vector<SummaryRow> summaryRowsOf (const std::vector<BatchFile>& files)
{
    std::vector<SummaryRow> rows;
    for (const auto& f : files)
        rows.push_back ({ f.row.input.getFullPathName(), f.row.output.getFullPathName(), f.report,
                          f.report.isObject() ? juce::String() : f.entry.error });
    return rows;
}

void writeSummary (const juce::String& path, const juce::String& text)
{
    PendingFile file (resolvePath (path), "summary");
    file.stream() << text;
    // The summary is committed only after the whole text has been streamed.
    file.commit();
}

// The report and the summary; false when one cannot be written.
bool writeRecords (const RenderOptions& options, std::vector<BatchFile>& files)
{
    try
    {
        // The summary is written first, because it reads f.entry.error, and the report below moves
        // the entries out.
        if (options.summaryPath.isNotEmpty())
            writeSummary (options.summaryPath, summaryTsv (summaryRowsOf (files)));
        if (options.reportPath.isNotEmpty())
        {
            std::vector<BatchEntry> entries; // what this run rendered
            for (auto& f : files)
                if (! f.skipped)
                    entries.push_back (std::move (f.entry));
            writeReport (batchReportOf (entries), options.reportPath);
        }
        return true;
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        return false;
    }
}
} // namespace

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

    auto files = claimRows (options, setup);
    removeLeftovers (files);
    const int count = (int) files.size();
    const int cores = usableCores();
    // Uses --jobs when positive, else the usable cores, capped at the row count and never below 1.
    // For example, 3 rows, jobs 0 and 8 cores give 3; 0 rows give 1.
    const int jobs = std::max (1, std::min (count, options.jobs > 0 ? options.jobs : cores));
    for (auto& f : files)
        f.options.pipelined = jobs == 1;
    BatchRun batch (options, files, jobs);
    batch.run();
    // A row with neither a report nor an error was never started because a stop came; it is marked
    // so the records count it.
    for (auto& f : files)
        if (! f.report.isObject() && f.entry.error.isEmpty())
            f.entry.error = juce::String ("stopped by ") + stopSignalName() + ": not started";

    // The records are written even when the run was stopped.
    const bool recorded = writeRecords (options, files);
    if (batch.stopped > 0 || stopRequested())
    {
        reportStopped (juce::String (batch.stopped) + " of " + juce::String (count)
                       + " files stopped and not written; the finished ones stay");
        return kExitStopped;
    }
    if (! options.quiet)
    {
        if (batch.failed > 0)
            std::cerr << "tavrinq7s-render: " << batch.failed << " of " << count << " files failed" << std::endl;
        if (batch.missed > 0)
            std::cerr << "tavrinq7s-render: " << batch.missed << " of " << count << " files missed the delivery target" << std::endl;
    }
    // A failure or an unwritten record gives kExitFailed, ahead of any missed target.
    return ! recorded || batch.failed > 0 ? kExitFailed : (batch.missed > 0 ? kExitTargetNotMet : kExitDone);
}

int runSummarize (const RenderOptions& options)
{
    try
    {
        const auto rows = rowsFromSidecars (options.inputPaths);
        std::cout << summaryTsv (rows) << std::flush;
        const auto counts = countOf (rows);
        // Failures take precedence over missed targets, as in runBatch.
        return counts.failed > 0 ? kExitFailed : (counts.notMet > 0 ? kExitTargetNotMet : kExitDone);
    }
    catch (const RenderError& e)
    {
        printError (e.message);
        return kExitBadSetup;
    }
}
} // namespace tavrin::render
