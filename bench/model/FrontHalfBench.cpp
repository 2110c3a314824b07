/*
 * Times stages 1 to 4 (input conditioning, frame stage, four-band crossover and detector paths)
 * one at a time, one stereo sample per iteration. Every benchmark reads from the same 4800-sample
 * table, built on first use and walked by a Cursor, so each step's input costs only a lookup.
 * Stages that take noise get a UniformNoise seeded with 0.0 before timing.
 */
#include "model/dsp/NoiseGenerator.h"
#include "model/stages/DetectorPaths.h"
#include "model/stages/FourBandCrossover.h"
#include "model/stages/FrameStage.h"
#include "model/stages/InputConditioning.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// Per stereo sample (one iteration = one step), stages 1 to 4 on a stereo programme of two tones.
namespace
{
using namespace tavrin;

// A precomputed loop of programme so that the sine does not dominate the timings.
const std::vector<Stereo>& programme()
{
    // The static is filled once by the lambda on the first call. 4800 samples are 100 ms at 48
    // kHz, in which 100, 200, 3000 and 7000 Hz make whole cycles (10, 20, 300, 700), so the loop
    // has no jump at the wrap.
    static const std::vector<Stereo> samples = [] {
        std::vector<Stereo> s (4800);
        for (std::size_t n = 0; n < s.size(); ++n)
        {
            const double t = static_cast<double> (n) / 48000.0;
            s[n] = { 0.3 * std::sin (2.0 * M_PI * 100.0 * t) + 0.1 * std::sin (2.0 * M_PI * 3000.0 * t),
                     0.3 * std::sin (2.0 * M_PI * 200.0 * t) - 0.1 * std::sin (2.0 * M_PI * 7000.0 * t) };
        }
        return s;
    }();
    return samples;
}

struct Cursor
{
    std::size_t n = 0;
    const Stereo& next()
    {
        const auto& p = programme();
        // The cursor advances before reading, so the first call returns sample 1; after 4799 it
        // wraps to 0.
        n = n + 1 == p.size() ? 0 : n + 1;
        return p[n];
    }
};

void BM_InputConditioning (benchmark::State& state)
{
    InputConditioning stage;
    stage.initialize();
    UniformNoise dither;
    dither.seed (0.0);
    Cursor input;
    for (auto _ : state)
    {
        stage.process (input.next(), 0.316228, 0.891251, 0.0, dither.advance());
        benchmark::DoNotOptimize (stage.conditioned);
    }
}
BENCHMARK (BM_InputConditioning);

// Averaged over whole frames: 1023 table reads and one 1024-sample filter run per frame.
void BM_FrameStage (benchmark::State& state)
{
    FrameStage stage;
    stage.initialize();
    Cursor input;
    int32_t tick = 0;
    for (auto _ : state)
    {
        stage.process (input.next(), tick);
        // The tick runs 0 to 1023 and wraps, one value per sample, matching the 1024-sample frame.
        tick = tick == 1023 ? 0 : tick + 1;
        benchmark::DoNotOptimize (stage.output);
    }
}
BENCHMARK (BM_FrameStage);

void BM_FourBandCrossover (benchmark::State& state)
{
    FourBandCrossover stage;
    stage.initialize();
    Cursor input;
    for (auto _ : state)
    {
        stage.process (input.next());
        benchmark::DoNotOptimize (stage.bands);
    }
}
BENCHMARK (BM_FourBandCrossover);

void BM_DetectorPaths (benchmark::State& state)
{
    DetectorPaths stage;
    stage.initialize();
    UniformNoise noise;
    noise.seed (0.0);
    Cursor input;
    DetectorInputs in;
    in.startupRamp = 1.0;
    in.densityFactor = 0.4;
    in.driveGain = 15.0;
    in.lowsGain = in.highsGain = 1.0;
    in.gateThresholdGain = 0.03162;
    for (auto _ : state)
    {
        const Stereo& x = input.next();
        in.frame = x;
        // All four bands get the same sample as the full-band frame.
        in.bands = { x, x, x, x };
        stage.process (in, noise);
        benchmark::DoNotOptimize (stage.spread);
    }
}
BENCHMARK (BM_DetectorPaths);
} // namespace
