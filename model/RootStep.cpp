/*
 * Turns the parameter record into model steps. Each cell is read once, scaled by the input-enable
 * factor, and the target gain is smoothed. Then the core step runs, the meter's view of the step
 * is captured and the rate counters advance. coreBlock runs the feed-forward front over up to
 * kBlockSteps samples before the rest of each step, and rootStep adds the model's own output
 * meter.
 */
#include "RootStep.h"

#include "Tavrin7_TV6f.h"
#include "NumericsInstance.h"

#include <cstddef>

namespace tavrin
{
namespace
{
// Bilinear 2 Hz low-pass on the loudness target gain (unity gain at DC).
constexpr OnePoleCoefficients kTargetSmoother { 0.00013088256215979698, 0.9997382348756805 };

// The control inputs of the next step, from the parameter record.
template <class Numerics>
ControlInputs nextControls (BasicTavrin7_TV6f<Numerics>& m) noexcept
{
    const double e = Q7s_DSP_P::inputEnable;
    ControlInputs c;
    // The smoother advances once per call, so nextControls must run exactly once per step and in
    // step order. coreBlock meets this by calling it for every step before the front runs.
    c.targetGain = m.targetSmoother.process (kTargetSmoother, e * m.P.targetLoudnessGain.load());
    c.drive = e * m.P.driveGain.load();
    c.density = e * m.P.densityFactor.load();
    c.detail = e * m.P.detailFactor.load();
    c.codec = e * m.P.codecChoice.load();
    c.lows = e * m.P.lowsGain.load();
    c.highs = e * m.P.highsGain.load();
    c.gateThreshold = e * m.P.gateThresholdGain.load();
    c.master = e * m.P.masterGain.load();
    c.ceiling = e * m.P.ceilingGain.load();
    c.unused = e * Q7s_DSP_P::unusedControl;
    return c;
}

// What the meter reads of the step just run; then the rate counters move on to the next step.
template <class Numerics>
MeterFeed endStep (BasicTavrin7_TV6f<Numerics>& m) noexcept
{
    // The feed captures the counters before they advance, as MeterFeed requires. Swapping these
    // lines would hand the readouts the next step's counters.
    const MeterFeed feed { m.out.output, m.in.controls.targetGain, m.counters };
    m.counters.advance();
    return feed;
}
} // namespace

template <class Numerics>
MeterFeed coreStep (BasicTavrin7_TV6f<Numerics>& m, double left, double right) noexcept
{
    m.in.input = { left, right };
    m.in.conditioningInput = { left, right };
    m.in.controls = nextControls (m);

    m.Q7s_DSP_TavrinQ7s_DSP();
    return endStep (m);
}

template <class Numerics>
void coreBlock (BasicTavrin7_TV6f<Numerics>& m, const Stereo* input, int n, BlockSteps& steps) noexcept
{
    auto& block = m.frontBlock;
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        block.controls[k] = nextControls (m);
        block.signal[k] = input[i];
    }
    m.runFrontBlock (block, n);

    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        // Step i's input pair is restored here so the model's input record matches what coreStep
        // would leave.
        m.in.input = m.in.conditioningInput = input[i];
        m.runRestOfStep (block, i);
        steps.feeds[k] = endStep (m);
        steps.meterDb[k] = m.out.meterDb;
    }
}

template <class Numerics>
void rootStep (BasicTavrin7_TV6f<Numerics>& m, double left, double right) noexcept
{
    m.outputMeter.step (coreStep (m, left, right));
}

template MeterFeed coreStep (BasicTavrin7_TV6f<TAVRIN_NUMERICS>&, double, double) noexcept;
template void coreBlock (BasicTavrin7_TV6f<TAVRIN_NUMERICS>&, const Stereo*, int, BlockSteps&) noexcept;
template void rootStep (BasicTavrin7_TV6f<TAVRIN_NUMERICS>&, double, double) noexcept;
} // namespace tavrin
