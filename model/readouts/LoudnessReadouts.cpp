/*
 * Once per step, pushes the rounded momentary and short-term loudness into rings that are
 * published as pairs on even ticks. It also feeds the gated momentary amplitude to the long-term
 * level and rounds the display amplitude to a decibel readout.
 */
#include "LoudnessReadouts.h"

#include "../dsp/NanSafe.h"
#include "RoundToTenth.h"

namespace tavrin
{
namespace
{
constexpr double kReadoutFloor = 0.0001;   // -80 dB

std::array<double, 2> takePair (FrameRing<4, 2, 2>& ring) noexcept
{
    const int start = ring.take();
    return { ring.at (start), ring.at (start + 1) };
}
} // namespace

void LoudnessReadouts::initialize() noexcept
{
    momentaryRing.reset();
    shortTermRing.reset();
    gate.reset();
    longTerm.initialize();
    display.initialize();
    momentaryFrame = {};
    shortTermFrame = {};
    longTermReadout = 0.0;
}

void LoudnessReadouts::update (double momentaryLufs, double shortTermLufs, double smoothedTargetGain,
                               const RateCounters& counters) noexcept
{
    momentaryRing.push (roundToTenth (momentaryLufs));
    shortTermRing.push (roundToTenth (shortTermLufs));
    if (counters.tick2 == 0)
    {
        momentaryFrame = takePair (momentaryRing);
        shortTermFrame = takePair (shortTermRing);
    }

    // A long-term frame is taken when tick102400 is 0.
    longTerm.step (gate.process (momentaryLufs), counters.tick102400);

    const double y = display.process (smoothedTargetGain, longTerm.longRms);
    // The floor keeps the logarithm finite: 0.0001 gives 200·log10 = -800, so the readout is never
    // below -80.0.
    longTermReadout = roundDecibelsToTenth (maxOf (y, kReadoutFloor));
}
} // namespace tavrin
