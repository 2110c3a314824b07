#include "model/Tavrin7_TV6f.h"
#include "model/readouts/LoudnessReadouts.h"
#include "model/RootStep.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

// Per-sample cost of the root step: average and worst single sample over two long-term periods
// (102400 samples each, so each contains one long-term frame). Every iteration replays the same
// samples on a fresh object and each sample keeps its fastest time, which removes preemption by
// other processes from the worst case. The samples that take a long-term frame are also reported
// on their own, to show that none of them carries that frame's work.
namespace
{
constexpr int kPeriod = 102400;

struct SampleCosts
{
    std::vector<double> ns;          // fastest time seen for each sample
    std::vector<bool> frameSample;   // the sample takes a long-term frame
    std::vector<bool> blockSample;   // the frame stage does its 1024-sample block work

    void record (size_t i, double t, bool frame, bool block)
    {
        if (i >= ns.size())
        {
            ns.push_back (t);
            frameSample.push_back (frame);
            blockSample.push_back (block);
        }
        else
        {
            ns[i] = std::min (ns[i], t);
        }
    }

    void report (benchmark::State& state) const
    {
        // Sample 0 runs on a fresh object with cold caches: reported on its own, left out of the rest.
        double total = 0.0, worst = 0.0, worstFrame = 0.0, worstBlock = 0.0;
        for (size_t i = 1; i < ns.size(); ++i)
        {
            total += ns[i];
            worst = std::max (worst, ns[i]);
            if (frameSample[i])
                worstFrame = std::max (worstFrame, ns[i]);
            else if (blockSample[i])
                worstBlock = std::max (worstBlock, ns[i]);
        }
        const double average = total / static_cast<double> (ns.size() - 1);
        state.counters["first_sample_ns"] = ns.empty() ? 0.0 : ns[0];
        state.counters["avg_ns"] = average;
        state.counters["worst_ns"] = worst;
        state.counters["worst_long_term_frame_ns"] = worstFrame;
        state.counters["worst_other_1024_block_ns"] = worstBlock;
        state.counters["worst_over_avg"] = worst / average;
    }
};

double tone (long n)
{
    const double t = static_cast<double> (n) / 48000.0;
    return 0.4 * std::sin (2.0 * M_PI * 440.0 * t) * (0.6 + 0.4 * std::sin (2.0 * M_PI * 0.5 * t));
}

// Times `samples` calls of step(n) one by one.
template <typename Step>
void timeSamples (Step&& step, const tavrin::RateCounters& counters, long samples, SampleCosts& costs)
{
    using Clock = std::chrono::steady_clock;
    for (long n = 0; n < samples; ++n)
    {
        const bool frame = counters.tick102400 == 0;
        const bool block = counters.tick1024 == 0;
        const auto t0 = Clock::now();
        step (n);
        const auto t1 = Clock::now();
        costs.record (static_cast<size_t> (n), std::chrono::duration<double, std::nano> (t1 - t0).count(), frame,
                      block);
    }
    benchmark::ClobberMemory();
}
} // namespace

static void BM_RootStepPerSampleCost (benchmark::State& state)
{
    SampleCosts costs;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto model = std::make_unique<tavrin::Tavrin7_TV6f>();
        model->initialize();
        state.ResumeTiming();
        timeSamples ([&] (long i) { tavrin::rootStep (*model, tone (i), tone (i + 11)); }, model->counters,
                     2 * kPeriod + 1, costs);
    }
    costs.report (state);
}
BENCHMARK (BM_RootStepPerSampleCost)->Iterations (5)->Unit (benchmark::kMillisecond);

// The loudness readouts alone (frames, gate, long-term chain, display), fed with a moving level.
static void BM_LoudnessReadoutsPerSampleCost (benchmark::State& state)
{
    SampleCosts costs;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto readouts = std::make_unique<tavrin::LoudnessReadouts>();
        readouts->initialize();
        tavrin::RateCounters counters;
        state.ResumeTiming();
        timeSamples ([&] (long i) {
            const double lufs = -20.0 + 8.0 * std::sin (static_cast<double> (i) * 1e-4);
            readouts->update (lufs, lufs + 1.0, 0.316228, counters);
            counters.advance();
        }, counters, 4 * kPeriod + 1, costs);
    }
    costs.report (state);
}
BENCHMARK (BM_LoudnessReadoutsPerSampleCost)->Iterations (8)->Unit (benchmark::kMillisecond);
