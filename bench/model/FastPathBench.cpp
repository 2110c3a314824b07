#include "model/Tavrin7_TV6f.h"
#include "model/RootStep.h"
#include "tests/model/ReferenceProgramme.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

// The exact (reference) model, a step at a time, against the fast one as the processor runs it
// (blocks, the front first), on the 10-minute reference programme, single-threaded, side by side:
// the programme goes through in 10 s chunks, each chunk through the exact model and then through
// the fast one, timed in thread CPU time, so that both see the same machine load. Reports both
// times, the speed ratio, and the ratio with the fast model's output meter on another thread.
namespace
{
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
}

double renderExact (tavrin::Tavrin7_TV6f& model, const std::vector<tavrin::Stereo>& chunk)
{
    const double t0 = threadSeconds();
    for (const tavrin::Stereo& x : chunk)
    {
        tavrin::rootStep (model, x[0], x[1]);
        benchmark::DoNotOptimize (model.out.output);
    }
    return threadSeconds() - t0;
}

// The fast model as the processor runs it: blocks of 64 steps, the front of each block first,
// then its meter feeds through the output meter. Adds the meter's share to meterSeconds.
double renderFast (tavrin::FastTavrin7_TV6f& model, const std::vector<tavrin::Stereo>& chunk, double& meterSeconds)
{
    tavrin::BlockSteps steps;
    const double t0 = threadSeconds();
    for (std::size_t start = 0; start < chunk.size(); start += tavrin::kBlockSteps)
    {
        const int n = (int) std::min<std::size_t> (tavrin::kBlockSteps, chunk.size() - start);
        tavrin::coreBlock (model, &chunk[start], n, steps);
        const double m0 = threadSeconds();
        for (int i = 0; i < n; ++i)
            model.outputMeter.step (steps.feeds[(std::size_t) i]);
        meterSeconds += threadSeconds() - m0;
        benchmark::DoNotOptimize (steps);
    }
    return threadSeconds() - t0;
}
} // namespace

static void BM_ExactAgainstFastModel (benchmark::State& state)
{
    const auto seconds = state.range (0);
    constexpr int64_t kChunk = 10 * 48000;
    double exactSeconds = 0.0, fastSeconds = 0.0, meterSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto exact = std::make_unique<tavrin::Tavrin7_TV6f>();
        auto fast = std::make_unique<tavrin::FastTavrin7_TV6f>();
        exact->initialize();
        fast->initialize();
        tavrin::test::ReferenceProgramme programme;
        std::vector<tavrin::Stereo> chunk (kChunk);
        state.ResumeTiming();
        for (int64_t done = 0; done < seconds * 48000; done += kChunk)
        {
            for (auto& x : chunk)
                x = programme.next();
            exactSeconds += renderExact (*exact, chunk);
            fastSeconds += renderFast (*fast, chunk, meterSeconds);
        }
    }
    const double samples = static_cast<double> (seconds * 48000) * static_cast<double> (state.iterations());
    state.counters["exact_ns_per_sample"] = 1e9 * exactSeconds / samples;
    state.counters["fast_ns_per_sample"] = 1e9 * fastSeconds / samples;
    state.counters["speedup"] = exactSeconds / fastSeconds;
    // With the output meter on another thread, as in the plug-in and the renderer.
    state.counters["fast_meter_ns_per_sample"] = 1e9 * meterSeconds / samples;
    state.counters["speedup_meter_elsewhere"] = exactSeconds / (fastSeconds - meterSeconds);
}
// Seconds of programme: the 10-minute reference run, and a 1-minute one for quick checks.
BENCHMARK (BM_ExactAgainstFastModel)->Arg (600)->Arg (60)->Iterations (1)->Unit (benchmark::kSecond);
