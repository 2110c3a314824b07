/*
 * Times the back-half stages (codec preparation, output limiter and side chain analysis) each on
 * its own, and then the whole core step, one stereo sample per benchmark iteration. Each benchmark
 * builds its stage on the heap, initializes it and feeds it from a Programme that advances two
 * oscillator phases per call. The limiter and side chain benchmarks are templates, so one loop
 * times both the plain type and its FastNumerics instantiation. The core step benchmark first runs
 * one untimed second of root steps to get past start-up.
 */
#include "model/Tavrin7_TV6f.h"
#include "model/stages/CodecPreparation.h"
#include "model/stages/OutputLimiter.h"
#include "model/stages/SideChainAnalysis.h"
#include "model/RootStep.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// Per stereo sample. Programme: a bass tone and a treble tone, loud enough to keep the codec's
// bass balance, the limiter and the side chain busy.
namespace
{
using namespace tavrin;

struct Programme
{
    double bassPhase = 0.0;
    double treblePhase = 0.0;

    Stereo next() noexcept
    {
        // Each phase grows by 2π·f/48000 per call (about 0.00916 rad at 70 Hz). fmod keeps it in
        // [0, 2π), so precision does not drift over long runs.
        bassPhase = std::fmod (bassPhase + 2.0 * M_PI * 70.0 / 48000.0, 2.0 * M_PI);
        treblePhase = std::fmod (treblePhase + 2.0 * M_PI * 7100.0 / 48000.0, 2.0 * M_PI);
        // The peak can reach 1.8 (1.2 + 0.6), above full scale. The right channel is the same
        // signal at 0.7 times, so the channels differ only in level.
        const double x = 1.2 * std::sin (bassPhase) + 0.6 * std::sin (treblePhase);
        return { x, 0.7 * x };
    }
};

void BM_CodecPreparation (benchmark::State& state)
{
    auto stage = std::make_unique<CodecPreparation>();
    stage->initialize();
    Programme programme;
    // The benchmark argument (0, 1 or 2, from the registration below) goes in as the second field
    // of the stage's input, converted to double.
    const double codec = static_cast<double> (state.range (0));
    for (auto _ : state)
    {
        const Stereo y = stage->process ({ programme.next(), codec, 0.1, 0.5 });
        benchmark::DoNotOptimize (y);
    }
}

template <class Limiter>
void BM_OutputLimiter (benchmark::State& state)
{
    auto stage = std::make_unique<Limiter>();
    stage->initialize();
    FeedbackValues feedback;
    // All feedback fields keep their defaults except limiterSlowGain, which is set to 1.0.
    feedback.limiterSlowGain = 1.0;
    Programme programme;
    for (auto _ : state)
    {
        const Stereo y = stage->process ({ programme.next(), 1.0, 1.0, 0.891251, 1.0, { 0.5, 0.3, 0.2, 0.1 }, 0.1 }, feedback);
        // Each iteration is a process followed by advance, in that order, so the stage's per-step
        // state moves on between samples.
        stage->advance();
        benchmark::DoNotOptimize (y);
    }
}

template <class SideChain>
void BM_SideChainAnalysis (benchmark::State& state)
{
    auto stage = std::make_unique<SideChain>();
    stage->initialize();
    FeedbackValues feedback;
    ModelOutputs out;
    // The inputs are fixed once before the loop; only the three limiter fields are rewritten per
    // iteration.
    typename SideChain::Inputs in;
    in.limiterDivisors = { 1.2, 1.1 };
    in.slowFollowers = { 0.5, 0.4, 0.3, 0.2, 0.2, 0.1, 0.1, 0.3 };
    in.startupRamp = 1.0;
    in.detailWeightedRamp = 0.2;
    in.signalPresent = 1.0;
    in.gateFlag = 1.0;
    in.previousOccupancy = 0.75;
    in.spread = 0.6;
    in.bandRamps = { 0.95, 0.95, 0.95, 0.95 };
    in.bandGains = { Stereo { 0.9, 0.8 }, Stereo { 1.0, 1.0 }, Stereo { 0.7, 0.75 }, Stereo { 1.0, 0.95 } };
    in.adaptation.overshootDb = { Stereo { 1.0, 0.2 }, Stereo {}, Stereo { 0.7, 0.7 }, Stereo {} };
    in.adaptation.slowValue = { 0.1, 0.2, 0.3, 0.4 };
    in.adaptation.flagValue = { 0.5, 0.5, 0.5, 0.5 };
    in.hfPeakFollowerMax = 1.5;
    Programme programme;
    for (auto _ : state)
    {
        in.limiterInput = programme.next();
        // The level input is the absolute value of each channel, and the maximum is set to that
        // same level.
        in.limiterLevelInput = { std::abs (in.limiterInput[0]), std::abs (in.limiterInput[1]) };
        in.limiterMaximum = in.limiterLevelInput;
        stage->process (in, feedback, out);
        // endOfStep runs after process and with the same inputs, closing the step before the next
        // sample.
        stage->endOfStep (in);
        benchmark::DoNotOptimize (out.meterDb);
    }
}

// The whole core step (all ten stages), without the root step's loudness measurement.
void BM_CoreStep (benchmark::State& state)
{
    auto model = std::make_unique<Tavrin7_TV6f>();
    model->initialize();
    Programme programme;
    // Run past the start-up so that every stage carries programme.
    for (int n = 0; n < 48000; ++n)
    {
        const Stereo x = programme.next();
        rootStep (*model, x[0], x[1]);
    }
    for (auto _ : state)
    {
        const Stereo x = programme.next();
        model->in.input = x;
        model->in.conditioningInput = x;
        // The core step is called directly instead of rootStep, so the rate counters are advanced
        // by hand on the next line to keep them moving once per step.
        model->Q7s_DSP_TavrinQ7s_DSP();
        model->counters.advance();
        benchmark::DoNotOptimize (model->out.output);
    }
}
} // namespace

// Three runs, one per codec argument value.
BENCHMARK (BM_CodecPreparation)->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (BM_OutputLimiter<OutputLimiter>)->Name ("BM_OutputLimiter");
// Name gives each FastNumerics variant its own label, so it reports beside the plain stage.
BENCHMARK (BM_OutputLimiter<BasicOutputLimiter<FastNumerics>>)->Name ("BM_OutputLimiter/fast");
BENCHMARK (BM_SideChainAnalysis<SideChainAnalysis>)->Name ("BM_SideChainAnalysis");
BENCHMARK (BM_SideChainAnalysis<BasicSideChainAnalysis<FastNumerics>>)->Name ("BM_SideChainAnalysis/fast");
BENCHMARK (BM_CoreStep);
