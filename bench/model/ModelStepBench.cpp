/*
 * Times the whole root step per stereo sample on a 1 kHz tone at half amplitude, with the right
 * channel the negative of the left. The phase is wrapped by one subtraction of 2π once it passes
 * 2π.
 */
#include "model/Tavrin7_TV6f.h"
#include "model/RootStep.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// Whole root step per stereo sample on a 1 kHz tone.
static void BM_RootStep (benchmark::State& state)
{
    auto model = std::make_unique<tavrin::Tavrin7_TV6f>();
    model->initialize();
    double phase = 0.0;
    for (auto _ : state)
    {
        const double x = 0.5 * std::sin (phase);
        phase += 2.0 * M_PI * 1000.0 / 48000.0;
        if (phase > 2.0 * M_PI)
            phase -= 2.0 * M_PI;
        tavrin::rootStep (*model, x, -x);
        benchmark::DoNotOptimize (model->out.output);
    }
}
BENCHMARK (BM_RootStep);
