#include "BackgroundMeter.h"

#include <algorithm>

namespace tavrin
{
// Drains every instance's ring in turn. When a pass finds nothing it sleeps on its event until the
// next poll or a notify(): every 2 ms while audio flows, every 20 ms once it has stopped for 100 ms,
// so a stopped transport or a stalled stream costs a few wake-ups a second.
struct BackgroundMeter::Thread : juce::Thread
{
    static constexpr int kPollMilliseconds = 2;
    static constexpr int kIdlePollMilliseconds = 20;
    static constexpr int kPollsBeforeIdle = 50;

    Thread() : juce::Thread ("TavrinQ7s meter") { startThread(); }
    ~Thread() override { stopThread (2000); }

    void add (BackgroundMeter* meter)
    {
        const juce::ScopedLock sl (lock);
        meters.push_back (meter);
    }

    // Returns once no drain of this meter is in progress.
    void remove (BackgroundMeter* meter)
    {
        const juce::ScopedLock sl (lock);
        meters.erase (std::remove (meters.begin(), meters.end(), meter), meters.end());
    }

    void run() override
    {
        int emptyPolls = 0;
        while (! threadShouldExit())
        {
            bool any = false;
            {
                const juce::ScopedLock sl (lock);
                for (auto* meter : meters)
                    any = meter->drain() || any;
            }
            emptyPolls = any ? 0 : emptyPolls + 1;
            if (! any)
                wait (emptyPolls > kPollsBeforeIdle ? kIdlePollMilliseconds : kPollMilliseconds);
        }
    }

    juce::CriticalSection lock;
    std::vector<BackgroundMeter*> meters;
};

BackgroundMeter::BackgroundMeter (Publish p) : publish (std::move (p)), ring ((size_t) kCapacity)
{
    meter.initialize();
    thread->add (this);
}

BackgroundMeter::~BackgroundMeter()
{
    thread->remove (this);
}

void BackgroundMeter::initialize()
{
    thread->remove (this);
    fifo.reset();
    meter.initialize();
    written = 0;
    pushedCount.store (0);
    meteredCount.store (0);
    thread->add (this);
}

bool BackgroundMeter::push (const MeterFeed& feed) noexcept
{
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;
    ring[(size_t) scope.startIndex1] = feed;
    ++written;
    return true;
}

void BackgroundMeter::waitForSpace()
{
    while (fifo.getFreeSpace() == 0)
    {
        thread->notify();
        drained.wait (1);
    }
}

bool BackgroundMeter::drain()
{
    const auto scope = fifo.read (fifo.getNumReady());
    const int count = scope.blockSize1 + scope.blockSize2;
    if (count == 0)
        return false;
    scope.forEach ([this] (int index) { meter.step (ring[(size_t) index]); });
    publish (meter);
    meteredCount.fetch_add ((uint64_t) count, std::memory_order_release);
    drained.signal();
    return true;
}

void BackgroundMeter::waitUntilMetered()
{
    const uint64_t target = pushedCount.load (std::memory_order_acquire);
    // The notify cuts the thread's idle wait short; the timeout covers a signal another waiter took.
    while (meteredCount.load (std::memory_order_acquire) < target)
    {
        thread->notify();
        drained.wait (1);
    }
}
} // namespace tavrin
