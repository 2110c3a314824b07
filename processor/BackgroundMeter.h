#pragma once

#include "../model/OutputMeter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace tavrin
{
// The output's loudness measurement run off the audio thread. The audio thread writes each step's
// MeterFeed into a single-writer ring; one background thread, shared by every instance in the
// process, drains the rings through their OutputMeters and publishes the readouts after each
// drain. The meter sees every feed in order, so its readouts are the ones the audio thread would
// have computed, published a few milliseconds later.
class BackgroundMeter
{
public:
    // Called on the background thread after each drain with the meter's state.
    using Publish = std::function<void (const OutputMeter&)>;

    static constexpr int kCapacity = 1 << 14;   // feeds: 341 ms at 48 kHz

    explicit BackgroundMeter (Publish publish);
    ~BackgroundMeter();

    // Not while processing: stops draining, empties the ring, initialises the meter and starts
    // draining again.
    void initialize();

    // Audio thread: takes one feed; false when the ring is full (the feed is not taken).
    bool push (const MeterFeed& feed) noexcept;
    // Not on a real-time thread: waits until the background thread has drained the ring.
    void waitForSpace();
    // Audio thread, after a block's pushes: makes them visible to waitUntilMetered().
    void endBlock() noexcept { pushedCount.store (written, std::memory_order_release); }

    // Any thread but the audio thread: returns once every feed of the blocks ended so far is metered
    // and published.
    void waitUntilMetered();

private:
    // Background thread: meters and publishes what the ring holds; false when it held nothing.
    bool drain();

    struct Thread;
    juce::SharedResourcePointer<Thread> thread;
    Publish publish;
    OutputMeter meter;
    std::vector<MeterFeed> ring;
    juce::AbstractFifo fifo { kCapacity };
    uint64_t written = 0;                       // audio thread only
    std::atomic<uint64_t> pushedCount { 0 };    // written as of the last endBlock()
    std::atomic<uint64_t> meteredCount { 0 };   // feeds metered and published
    juce::WaitableEvent drained;                // signalled after each drain
};
} // namespace tavrin
