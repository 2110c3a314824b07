/*
 * Keeps the window's jobs in the order they were added and moves them from waiting to submitted.
 * add expands folders into jobs. submit stamps each unsubmitted waiting job with the current
 * choice's output, options and preset session, and returns the ones the runner should start.
 * cancel flags a job for its worker and cancels it outright if it has not started. summaryRows,
 * counts and summaryLine read only finished submitted jobs, and summaryLine also records when the
 * batch ended.
 */
#include "deliver/DeliveryQueue.h"

#include <set>

namespace tavrin::deliver
{
namespace
{
juce::String clockText (double seconds)
{
    // Negative times show as zero. Hours appear only from 3600 s on, and the minutes are then
    // padded to two digits: 3725 s gives "1:02:05", while 72 s gives "1:12".
    const auto total = (int) std::lround (std::max (0.0, seconds));
    const auto mmss = juce::String ((total / 60) % 60).paddedLeft ('0', total >= 3600 ? 2 : 1) + ":"
                      + juce::String (total % 60).paddedLeft ('0', 2);
    return total >= 3600 ? juce::String (total / 3600) + ":" + mmss : mmss;
}
} // namespace

bool isAudioFileName (const juce::String& name)
{
    static const juce::StringArray extensions { "wav",  "wave", "aif", "aiff", "flac", "mp3", "m4a", "aac", "opus",
                                                "ogg",  "oga",  "wv",  "wma",  "alac", "mp4", "mov", "mkv", "webm",
                                                "caf",  "mka",  "ac3", "eac3", "mp2" };
    // Names starting with a dot are skipped. The extension is lowercased before the lookup, so
    // "Take.WAV" counts.
    return ! name.startsWithChar ('.') && extensions.contains (name.fromLastOccurrenceOf (".", false, false).toLowerCase());
}

std::vector<JobPtr> DeliveryQueue::add (const juce::StringArray& paths)
{
    std::vector<JobPtr> added;
    auto addFile = [&] (const juce::File& file) { added.push_back (all.emplace_back (std::make_shared<DeliveryJob> (file))); };
    for (const auto& path : paths)
    {
        const juce::File item (path);
        // A path that is not a folder joins the queue as given, without the extension check used
        // inside folders.
        if (! item.isDirectory())
        {
            addFile (item);
            continue;
        }
        auto found = item.findChildFiles (juce::File::findFiles, true);
        found.sort();
        for (const auto& file : found)
            if (isAudioFileName (file.getFileName()))
                addFile (file);
    }
    return added;
}

std::vector<JobPtr> DeliveryQueue::submit (const DeliveryChoice& choice, std::shared_ptr<const juce::MemoryBlock> session)
{
    // Outputs already claimed by submitted jobs that neither failed nor were cancelled, so a new
    // job may not overwrite a delivered or running file.
    std::set<juce::String> written;
    for (const auto& job : all)
        if (job->submitted && job->state.load() != JobState::failed && job->state.load() != JobState::cancelled)
            written.insert (job->output.getFullPathName());

    const bool wasRunning = isRunning();
    std::vector<JobPtr> ready;
    for (const auto& job : all)
    {
        // Skips jobs from earlier submits and jobs cancelled before any submit, whose state is no
        // longer waiting.
        if (job->submitted || job->state.load() != JobState::waiting)
            continue;
        job->submitted = true;
        job->output = outputFor (job->input, choice);
        job->options = optionsFor (choice);
        job->session = session;
        // The set also grows with this submit's own outputs. In a wav delivery, inputs "a.wav" and
        // "a.flac" both map to "a.wav", so the second fails here.
        if (! written.insert (job->output.getFullPathName()).second)
        {
            job->error = "an earlier file already writes " + job->output.getFullPathName();
            job->state.store (JobState::failed, std::memory_order_release);
            continue;
        }
        ready.push_back (job);
    }
    // The clock starts only when nothing was active, so adding files mid-run keeps the batch's
    // start time.
    if (! ready.empty() && ! wasRunning)
        startedMs = juce::Time::getMillisecondCounterHiRes();
    // Cleared so that summaryLine stamps a new end once the jobs just submitted finish.
    finishedMs = 0.0;
    return ready;
}

void DeliveryQueue::cancel (DeliveryJob& job)
{
    // A running job's worker sees the flag; the exchange succeeds only for a job still waiting,
    // which then never starts.
    job.cancelRequested.store (true);
    auto expected = JobState::waiting;
    job.state.compare_exchange_strong (expected, JobState::cancelled, std::memory_order_acq_rel);
}

void DeliveryQueue::cancelAll()
{
    for (const auto& job : all)
        if (! job->isFinished())
            cancel (*job);
}

std::vector<render::SummaryRow> DeliveryQueue::summaryRows() const
{
    std::vector<render::SummaryRow> rows;
    for (const auto& job : all)
        if (job->submitted && job->isFinished())
            rows.push_back ({ job->input.getFullPathName(), job->output.getFullPathName(), job->report,
                              job->report.isObject() ? juce::String() : job->errorText() });
    return rows;
}

render::SummaryCounts DeliveryQueue::counts() const
{
    return render::countOf (summaryRows());
}

bool DeliveryQueue::isRunning() const
{
    return std::any_of (all.begin(), all.end(), [] (const JobPtr& job) { return job->isActive(); });
}

juce::String DeliveryQueue::summaryLine() const
{
    const auto c = counts();
    const double now = juce::Time::getMillisecondCounterHiRes();
    // The first call that finds nothing active stamps the end, which is why finishedMs is mutable.
    // Until then the shown time keeps counting up to now.
    if (startedMs > 0.0 && finishedMs == 0.0 && ! isRunning())
        finishedMs = now;
    const double seconds = startedMs > 0.0 ? ((finishedMs > 0.0 ? finishedMs : now) - startedMs) / 1000.0 : 0.0;
    return juce::String (c.files) + (c.files == 1 ? " file: " : " files: ") + juce::String (c.met) + " met, "
           + juce::String (c.notMet) + " not met, " + juce::String (c.failed) + " failed  \xc2\xb7  " + clockText (seconds);
}
} // namespace tavrin::deliver
