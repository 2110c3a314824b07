/*
 * Keeps a process-wide stop flag, set by a SIGTERM or SIGINT handler, and an optional cancel flag
 * per thread; throwIfStopped polls both. The handler only stores the signal number in a lock-free
 * atomic. ScopedCancelFlag nests by saving the thread's previous flag pointer and restoring it on
 * destruction.
 */
#include "cli/StopSignal.h"

#include <atomic>
#include <csignal>

namespace tavrin::render
{
namespace
{
// 0 means no stop asked; a later signal overwrites the earlier number.
std::atomic<int> requested { 0 };
// Per thread, so a flag set on one render thread stops only the renders on that thread.
thread_local const std::atomic<bool>* cancelFlag = nullptr;
static_assert (std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void onStopSignal (int signal)
{
    requested.store (signal, std::memory_order_relaxed);
}
} // namespace

void installStopHandlers()
{
    // No SA_RESTART: a blocking read on a stream's input returns EINTR, and the reader sees the flag.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = 0;
    sigaction (SIGTERM, &action, nullptr);
    sigaction (SIGINT, &action, nullptr);
}

int stopSignal() noexcept
{
    return requested.load (std::memory_order_relaxed);
}

const char* stopSignalName() noexcept
{
    // Only SIGINT and SIGTERM are installed, so any value but SIGINT, 0 included, is named
    // "SIGTERM".
    return stopSignal() == SIGINT ? "SIGINT" : "SIGTERM";
}

ScopedCancelFlag::ScopedCancelFlag (const std::atomic<bool>& cancelled) noexcept : previous (cancelFlag)
{
    cancelFlag = &cancelled;
}

ScopedCancelFlag::~ScopedCancelFlag()
{
    // Restores the outer flag, so scopes on one thread must end in reverse order.
    cancelFlag = previous;
}

void throwIfStopped()
{
    if (stopRequested() || (cancelFlag != nullptr && cancelFlag->load (std::memory_order_relaxed)))
        throw RenderStopped {};
}

void resetStopRequest() noexcept
{
    requested.store (0, std::memory_order_relaxed);
}
} // namespace tavrin::render
