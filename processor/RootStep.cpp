/*
 * Runs one model sample. Both input pairs get the same stereo sample, and every control is read
 * from its parameter cell and scaled by inputEnable. The loudness target also passes through a
 * one-pole smoother held in the model. The core step then runs and the rate counters advance.
 */
#include "RootStep.h"

#include "../model/Tavrin7_TV6f.h"

namespace tavrin
{
namespace
{
// Bilinear 2 Hz low-pass on the loudness target gain (unity gain at DC).
constexpr OnePoleCoefficients kTargetSmoother { 0.00013088256215979698, 0.9997382348756805 };
} // namespace

void rootStep (Tavrin7_TV6f& m, double left, double right) noexcept
{
    m.in.input = { left, right };
    m.in.conditioningInput = { left, right };

    const double e = Q7s_DSP_P::inputEnable;
    auto& c = m.in.controls;
    // Only the target gain is smoothed; the other controls follow their cells at once.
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

    m.Q7s_DSP_TavrinQ7s_DSP();

    m.counters.advance();
}
} // namespace tavrin
