/*
 * Moves audio from the calling thread to a worker thread through a ring of fixed-size chunks, with
 * one mutex and one condition variable guarding the shared counters and flags. The producer fills
 * the chunk at `filling`; handOver() counts it in `queued`, moves on and waits while no chunk is
 * free. run() passes chunks to `next` in the same ring order and finishes `next` after the one
 * marked last. On an exception it stores it and sets `done`, so the producer's waits end and
 * rethrow it.
 */
#include "chain/WorkerSink.h"

#include <algorithm>
#include <utility>

namespace tavrin::render
{
WorkerSink::WorkerSink (StereoSink& nextStage, int frames, int numChunks)
    : next (nextStage), chunkFrames (frames), chunks ((size_t) numChunks)
{
    for (auto& c : chunks)
    {
        c.left.resize ((size_t) chunkFrames);
        c.right.resize ((size_t) chunkFrames);
    }
    thread = std::thread ([this] { run(); });
}

WorkerSink::~WorkerSink()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        stopped = true;
    }
    changed.notify_all();
    thread.join();
}

void WorkerSink::rethrowDownstreamError()
{
    if (error)
        std::rethrow_exception (std::exchange (error, nullptr));
}

void WorkerSink::push (const float* left, const float* right, int numFrames)
{
    for (int offset = 0; offset < numFrames;)
    {
        auto& c = chunks[filling];
        // Example: with 8192-frame chunks, 8000 frames held and 500 pushed, 192 fill the chunk,
        // which is handed over, and the other 308 start the next one.
        const int n = std::min (numFrames - offset, chunkFrames - c.frames);
        std::copy (left + offset, left + offset + n, c.left.begin() + c.frames);
        std::copy (right + offset, right + offset + n, c.right.begin() + c.frames);
        c.frames += n;
        offset += n;
        if (c.frames == chunkFrames)
            handOver (false);
    }
}

void WorkerSink::handOver (bool last)
{
    std::unique_lock<std::mutex> guard (lock);
    ++queued;
    ended = last;
    filling = (filling + 1) % chunks.size();
    changed.notify_all();
    // The next chunk to fill must have been passed on.
    changed.wait (guard, [this] { return queued < chunks.size() || error != nullptr || done; });
    rethrowDownstreamError();
}

void WorkerSink::finish()
{
    // The chunk being filled goes over as the last even when empty; run() then skips its push and
    // only finishes `next`.
    handOver (true);
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return done; });
    rethrowDownstreamError();
}

void WorkerSink::run()
{
    size_t reading = 0;
    for (;;)
    {
        bool last = false;
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [this] { return queued > 0 || stopped; });
            if (stopped)
                return;
            // With several chunks queued, only the final one counts as last, so the earlier ones
            // are passed on first.
            last = ended && queued == 1;
        }
        auto& c = chunks[reading];
        try
        {
            if (c.frames > 0)
                next.push (c.left.data(), c.right.data(), c.frames);
            if (last)
                next.finish();
        }
        catch (...)
        {
            std::lock_guard<std::mutex> guard (lock);
            error = std::current_exception();
            done = true;
            changed.notify_all();
            return;
        }
        // Cleared before `queued` drops under the lock, so the producer finds the chunk empty when
        // it comes back to it.
        c.frames = 0;
        reading = (reading + 1) % chunks.size();
        std::lock_guard<std::mutex> guard (lock);
        --queued;
        done = last;
        changed.notify_all();
        if (last)
            return;
    }
}
} // namespace tavrin::render
