#pragma once

#include "deliver/DeliveryChoice.h"
#include "deliver/DeliveryJob.h"
#include "report/Summary.h"

#include <vector>

namespace tavrin::deliver
{
// The files of the window, in the order they were added. Message thread only.
class DeliveryQueue
{
public:
    // Adds files, and the audio files under folders (sorted by path); returns the jobs added.
    std::vector<JobPtr> add (const juce::StringArray& paths);

    const std::vector<JobPtr>& jobs() const noexcept { return all; }
    bool isEmpty() const noexcept { return all.empty(); }

    // Sets up the jobs not yet submitted with the choice and returns them for the runner. A job
    // whose output an earlier job of the queue writes fails at once, without rendering.
    std::vector<JobPtr> submit (const DeliveryChoice& choice, std::shared_ptr<const juce::MemoryBlock> session);

    void cancel (DeliveryJob& job);
    void cancelAll();

    // Finished jobs only, as the batch summary counts them.
    std::vector<render::SummaryRow> summaryRows() const;
    render::SummaryCounts counts() const;
    bool isRunning() const;

    // "3 files: 2 met, 0 not met, 1 failed · 0:12"; the time runs from the first submit until
    // the last job finished.
    juce::String summaryLine() const;

private:
    std::vector<JobPtr> all;
    double startedMs = 0.0;
    mutable double finishedMs = 0.0;
};

// True for the extensions a folder is searched for.
bool isAudioFileName (const juce::String& name);
} // namespace tavrin::deliver
