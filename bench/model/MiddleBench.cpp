/*
 * Times three middle stages (band gain computers, band compensators and bass clipper), one stereo
 * sample per iteration, on a loop of four band tones built once per benchmark. Each benchmark
 * keeps a FeedbackValues that its stage reads. The compensators and the clipper write it back
 * through storeFeedback after each process, so each step sees what the previous step left.
 */
#include "model/stages/BandCompensators.h"
#include "model/stages/BandGainComputers.h"
#include "model/stages/BassClipper.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

// Per stereo sample, on tones loud enough to keep the followers and the clipper busy.
namespace
{
using namespace tavrin;

// One 50 ms period of four tones (60, 400, 2500 and 9000 Hz), computed once, played in a loop.
struct Tones
{
    // 2400 samples are 50 ms at 48 kHz. 60, 400, 2500 and 9000 Hz make 3, 20, 125 and 450 whole
    // cycles in that time, so the loop is seamless.
    static constexpr std::size_t kLength = 2400;
    std::vector<std::array<Stereo, kBands>> table;
    std::size_t position = 0;

    Tones() : table (kLength)
    {
        static constexpr std::array<double, kBands> frequencyHz { 60.0, 400.0, 2500.0, 9000.0 };
        for (std::size_t n = 0; n < kLength; ++n)
            for (std::size_t k = 0; k < kBands; ++k)
            {
                const double x = 0.5 * std::sin (2.0 * M_PI * frequencyHz[k] * static_cast<double> (n) / 48000.0);
                // The right channel is the left one inverted and scaled by 0.8.
                table[n][k] = { x, -0.8 * x };
            }
    }

    const std::array<Stereo, kBands>& next() noexcept
    {
        // The position advances before reading, so the first call returns row 1.
        position = position + 1 == kLength ? 0 : position + 1;
        return table[position];
    }
};

void BM_BandGainComputers (benchmark::State& state)
{
    BandGainComputers stage;
    FeedbackValues feedback;
    feedback.bandExcess = { 0.2, 0.4, 0.1, 0.6 };
    Tones tones;
    for (auto _ : state)
    {
        stage.process ({ tones.next(), 1.0, 1.2, 0.75, 150.0 }, feedback);
        benchmark::DoNotOptimize (stage.processed (0));
    }
}

void BM_BandCompensators (benchmark::State& state)
{
    BandCompensators stage;
    stage.initialize();
    FeedbackValues feedback;
    Tones tones;
    uint32_t n = 0;
    for (auto _ : state)
    {
        const auto bands = tones.next();
        // n++ passes a step count that rises by one per iteration (uint32_t, so it wraps after
        // 2^32 steps).
        stage.process ({ bands, bands, { 0.01, 0.01, 0.01, 0.01 }, 0.45, 1.12, n++ }, feedback);
        stage.storeFeedback (feedback);
        benchmark::DoNotOptimize (feedback.bandExcess);
    }
}

void BM_BassClipper (benchmark::State& state)
{
    BassClipper stage;
    FeedbackValues feedback;
    Tones tones;
    for (auto _ : state)
    {
        auto bands = tones.next();
        // With the ×4 scaling the low band peaks at 2.0 on the left and 1.6 on the right.
        bands[0] = { 4.0 * bands[0][0], 4.0 * bands[0][1] };   // above the ceiling
        benchmark::DoNotOptimize (stage.process ({ bands, 0.25 }, feedback));
        stage.storeFeedback (feedback);
    }
}
} // namespace

BENCHMARK (BM_BandGainComputers);
BENCHMARK (BM_BandCompensators);
BENCHMARK (BM_BassClipper);
