#pragma once

#include "cli/RenderOptions.h"
#include "report/RenderResult.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <optional>

namespace tavrin::deliver
{
enum class JobState
{
    waiting,   // in the queue, not started
    running,
    done,      // delivered: met or not met
    failed,
    cancelled, // nothing written
};

// One file of the queue. The message thread sets it up before handing it to the runner; the
// worker that renders it publishes its progress through the atomics, and its outcome (result,
// report or error) before it stores the final state, which the message thread reads first.
struct DeliveryJob
{
    explicit DeliveryJob (const juce::File& file) : input (file) {}

    const juce::File input;
    juce::File output;
    render::RenderOptions options;
    std::shared_ptr<const juce::MemoryBlock> session; // the preset's state; nullptr: the defaults
    bool submitted = false;                           // message thread only

    std::atomic<JobState> state { JobState::waiting };
    std::atomic<int> pass { 0 };
    std::atomic<float> passFraction { 0.0f };
    std::atomic<double> durationSeconds { -1.0 };     // known once the input is open
    std::atomic<bool> cancelRequested { false };

    std::optional<render::RenderResult> result;
    juce::var report;
    juce::String error;

    bool isFinished() const noexcept
    {
        const auto s = state.load (std::memory_order_acquire);
        return s == JobState::done || s == JobState::failed || s == JobState::cancelled;
    }
    bool isActive() const noexcept { return submitted && ! isFinished(); }
    bool met() const { return result && result->delivery.met; }
    // The one-line error of a failed or cancelled job (read once it is finished).
    juce::String errorText() const
    {
        return state.load (std::memory_order_acquire) == JobState::cancelled ? juce::String ("cancelled: nothing written") : error;
    }
};

using JobPtr = std::shared_ptr<DeliveryJob>;
} // namespace tavrin::deliver
