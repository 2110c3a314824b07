/*
 * Runs delivery jobs on a fixed set of worker threads fed from a mutex-guarded pending queue. add
 * appends jobs and wakes the workers. Each worker takes the oldest job, keeps it in running while
 * run renders it, and removes it afterwards. run moves a job from waiting to running, calls
 * deliverJob, and turns its outcome or exception into the final state. That state is written last,
 * with release ordering, so the message thread sees the result or error once it sees the state.
 */
#include "deliver/JobRunner.h"

#include "RenderError.h"
#include "cli/StopSignal.h"
#include "delivery/Delivery.h"
#include "delivery/FileRender.h"
#include "delivery/UsableCores.h"
#include "input/InputFile.h"
#include "output/OutputPaths.h"
#include "report/Report.h"

namespace tavrin::deliver
{
namespace
{
// Publishes the pass and the share of it done into the job.
class JobProgress : public render::ProgressListener
{
public:
    explicit JobProgress (DeliveryJob& j) : job (j) {}

    void passStarted (juce::int64 totalFrames) override
    {
        // Kept at one frame or more, so framesDone never divides by zero for an empty input.
        total = std::max<juce::int64> (1, totalFrames);
        job.passFraction.store (0.0f, std::memory_order_relaxed);
        // Each pass starts with its bar empty and the counter one higher. Relaxed ordering is
        // enough, since these values only drive the display.
        job.pass.fetch_add (1, std::memory_order_relaxed);
    }

    void framesDone (juce::int64 frames) override
    {
        job.passFraction.store ((float) frames / (float) total, std::memory_order_relaxed);
    }

private:
    DeliveryJob& job;
    juce::int64 total = 1;
};

void deliverJob (DeliveryJob& job, bool pipelined)
{
    job.options.pipelined = pipelined;
    auto reader = render::openInput (job.input, job.options.audioStream);
    const auto& source = *reader.source;
    // The duration stays -1 (unknown) when the reader reports no sample rate.
    if (source.getSampleRate() > 0.0)
        job.durationSeconds.store ((double) source.getLengthInFrames() / source.getSampleRate());
    // Both checks run before any rendering, so a bad output path or format fails the job before
    // any work is done.
    render::checkOutputPath (job.output, &job.input, "output");
    render::checkOutputFormat (job.output);

    render::RenderTargets targets;
    targets.audio = job.output;
    targets.keepPlot = true;
    JobProgress listener (job);
    render::Progress progress (false);
    progress.setListener (&listener);
    auto result = render::deliver (*reader.source, job.input.getFileName(), reader.lossy, targets, job.options,
                                   job.session.get(), progress, reader.tags);
    result.inputName = job.input.getFullPathName();
    // The report is built before the result is moved into the job.
    job.report = render::reportOf (result);
    job.result = std::move (result);
}
} // namespace

JobRunner::JobRunner (int count)
    : workers (count > 0 ? count : render::usableCores())
{
    for (int i = 0; i < workers; ++i)
        threads.emplace_back ([this] { work(); });
}

JobRunner::~JobRunner()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Waiting jobs are flagged but never started: workers return as soon as they see quitting
        // and leave those jobs waiting.
        quitting = true;
        for (auto& job : pending)
            job->cancelRequested.store (true);
        for (auto& job : running)
            job->cancelRequested.store (true);
    }
    wake.notify_all();
    for (auto& t : threads)
        t.join();
}

void JobRunner::add (std::vector<JobPtr> jobs)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        for (auto& job : jobs)
            pending.push_back (std::move (job));
    }
    wake.notify_all();
}

void JobRunner::work()
{
    for (;;)
    {
        JobPtr job;
        {
            std::unique_lock<std::mutex> guard (lock);
            // The predicate guards against spurious wakeups and lets the destructor's single
            // notify_all release every worker.
            wake.wait (guard, [this] { return quitting || ! pending.empty(); });
            if (quitting)
                return;
            job = std::move (pending.front());
            pending.pop_front();
            running.push_back (job);
        }
        // Renders pipelined only when this runner has a single worker.
        run (*job, workers == 1);
        const std::lock_guard<std::mutex> guard (lock);
        // Removed under the lock only after the render, so the destructor can still flag the job
        // while it runs.
        running.erase (std::find (running.begin(), running.end(), job));
    }
}

void JobRunner::run (DeliveryJob& job, bool pipelined)
{
    auto expected = JobState::waiting;
    // A job cancelled while pending is already in the cancelled state here and is left untouched.
    if (! job.state.compare_exchange_strong (expected, JobState::running))
        return; // cancelled while it waited
    const render::ScopedCancelFlag cancelFlag (job.cancelRequested);
    auto outcome = JobState::done;
    try
    {
        // Catches a cancel requested between taking the job and opening its input.
        render::throwIfStopped();
        deliverJob (job, pipelined);
    }
    catch (const render::RenderStopped&)
    {
        outcome = JobState::cancelled;
    }
    catch (const render::RenderError& e)
    {
        job.error = e.message;
        outcome = JobState::failed;
    }
    catch (const std::exception& e)
    {
        job.error = e.what();
        outcome = JobState::failed;
    }
    // Stored after the result, report or error, so an acquire load of the state finds them
    // written.
    job.state.store (outcome, std::memory_order_release);
}
} // namespace tavrin::deliver
