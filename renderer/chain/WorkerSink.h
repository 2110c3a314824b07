#pragma once

#include "chain/StereoSink.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin::render
{
// Runs the rest of the chain on its own thread. push() copies the frames into a small ring of
// chunks and returns at once unless the ring is full; the thread passes the chunks on to `next` in
// order. finish() waits until `next` has finished. An exception thrown downstream comes back out of
// the next push() or finish(). Destroying it unfinished stops the thread and drops what is queued.
class WorkerSink : public StereoSink
{
public:
    explicit WorkerSink (StereoSink& next, int chunkFrames = 8192, int numChunks = 8);
    ~WorkerSink() override;

    void push (const float* left, const float* right, int numFrames) override;
    void finish() override;

private:
    struct Chunk
    {
        std::vector<float> left, right;
        int frames = 0;
    };

    void run();
    void handOver (bool last);        // the chunk being filled goes to the thread
    void rethrowDownstreamError();    // with the lock held

    StereoSink& next;
    const int chunkFrames;
    std::vector<Chunk> chunks;
    std::mutex lock;
    std::condition_variable changed;
    size_t filling = 0;               // producer's chunk
    size_t queued = 0;                // chunks handed over and not yet passed on
    bool ended = false, stopped = false, done = false;
    std::exception_ptr error;
    std::thread thread;
};
} // namespace tavrin::render
