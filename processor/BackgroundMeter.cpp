#include "BackgroundMeter.h"

#include <thread>

namespace tavrin
{
struct BackgroundMeter::Thread : juce::TimeSliceThread
{
    Thread() : juce::TimeSliceThread ("TavrinQ7s meter") { startThread(); }
    ~Thread() override { stopThread (2000); }
};

namespace
{
constexpr int kIdleMilliseconds = 2;
} // namespace

BackgroundMeter::BackgroundMeter (Publish p) : publish (std::move (p)), ring ((size_t) kCapacity)
{
    meter.initialize();
    thread->addTimeSliceClient (this);
}

BackgroundMeter::~BackgroundMeter()
{
    thread->removeTimeSliceClient (this);
}

void BackgroundMeter::initialize()
{
    thread->removeTimeSliceClient (this);
    fifo.reset();
    meter.initialize();
    written = 0;
    pushedCount.store (0);
    meteredCount.store (0);
    thread->addTimeSliceClient (this);
}

bool BackgroundMeter::push (const MeterFeed& feed) noexcept
{
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    ring[(size_t) scope.startIndex1] = feed;
    ++written;
    return true;
}

int BackgroundMeter::useTimeSlice()
{
    const auto scope = fifo.read (fifo.getNumReady());
    const int count = scope.blockSize1 + scope.blockSize2;
    if (count == 0)
        return kIdleMilliseconds;
    scope.forEach ([this] (int index) { meter.step (ring[(size_t) index]); });
    publish (meter);
    meteredCount.fetch_add ((uint64_t) count, std::memory_order_release);
    return 0;
}

void BackgroundMeter::waitUntilMetered()
{
    const uint64_t target = pushedCount.load (std::memory_order_acquire);
    // Wakes the background thread from its idle wait rather than sleeping through it; again now and
    // then, in case a drain that ended just before the wake set the idle wait anew.
    for (int spins = 0; meteredCount.load (std::memory_order_acquire) < target; ++spins)
    {
        if (spins % 64 == 0)
            thread->moveToFrontOfQueue (this);
        std::this_thread::yield();
    }
}
} // namespace tavrin
