#pragma once

#include "deliver/DeliveryJob.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin::deliver
{
// Delivers jobs on worker threads, as many as cores unless told otherwise, each job on one of
// them (with a single worker, each render on three threads, as a one-file batch). Jobs start in
// the order they were added. The caller never waits for a render: it reads the jobs' atomics.
class JobRunner
{
public:
    explicit JobRunner (int count = 0);
    // Cancels the jobs still running or waiting and waits for the workers to leave.
    ~JobRunner();
    JobRunner (const JobRunner&) = delete;
    JobRunner& operator= (const JobRunner&) = delete;

    void add (std::vector<JobPtr> jobs);
    int workerCount() const noexcept { return workers; }

    // Renders one job on the calling thread; for the workers and tests.
    static void run (DeliveryJob& job, bool pipelined);

private:
    void work();

    std::mutex lock;
    std::condition_variable wake;
    std::deque<JobPtr> pending;
    std::vector<JobPtr> running;
    bool quitting = false;
    const int workers;
    std::vector<std::thread> threads;
};
} // namespace tavrin::deliver
