#pragma once

#include <atomic>

namespace tavrin::render
{
// SIGTERM and SIGINT (what a scheduler sends on cancel or at a time limit, and Ctrl-C) only set a
// flag; the render loops poll it between chunks. A file render then removes its pending files, a
// stream ends at the block it is in and flushes its tail.
void installStopHandlers();

// The signal that asked the renderer to stop, or 0.
int stopSignal() noexcept;
inline bool stopRequested() noexcept { return stopSignal() != 0; }

// "SIGTERM", "SIGINT".
const char* stopSignalName() noexcept;

// Thrown by a file render that saw the flag; its pending files are removed on the way out.
struct RenderStopped
{
};

// While it lives, renders on this thread also stop when `cancelled` is set: one render among
// others can be cancelled on its own. The process-wide flag still stops them all.
class ScopedCancelFlag
{
public:
    explicit ScopedCancelFlag (const std::atomic<bool>& cancelled) noexcept;
    ~ScopedCancelFlag();
    ScopedCancelFlag (const ScopedCancelFlag&) = delete;
    ScopedCancelFlag& operator= (const ScopedCancelFlag&) = delete;

private:
    const std::atomic<bool>* previous;
};

// Throws RenderStopped when the flag, or this thread's cancel flag, is set.
void throwIfStopped();

// For tests: clears the flag.
void resetStopRequest() noexcept;
} // namespace tavrin::render
