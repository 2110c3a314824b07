/*
 * Converts the momentary loudness to amplitude and passes it through an absolute and a relative
 * gate. It returns the amplitude held while the relative gate was last open.
 */
#include "RelativeGate.h"

#include "../dsp/NanSafe.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr double kRelativeGateGain = 20.0 * 0.316228;   // envelope scale: 20 times -10 dB
constexpr double kEnvelopeDecay = 0.0001;
constexpr double kEnvelopeKnee = 1e-9;
constexpr double kAbsoluteGateLufs = -70.0;
constexpr double kOpenGateScale = 20.0;
} // namespace

double lufsToAmplitude (double lufs) noexcept
{
    const double e = 0.05 * lufs;
    if (e == 0.0)
        return 1.0;
    if (e == 1.0)
        return 10.0;
    if (e == -1.0)
        return 0.1;
    if (e == 2.0)
        return 100.0;
    if (e == 0.5)
        return std::sqrt (10.0);
    return std::pow (10.0, e);
}

double RelativeGate::process (double momentaryLufs) noexcept
{
    // The negated test also reconverts NaN, which never equals lastLufs, and the initial NaN
    // forces the first conversion.
    if (! (momentaryLufs == lastLufs))
    {
        lastLufs = momentaryLufs;
        lastAmplitude = lufsToAmplitude (momentaryLufs);
    }
    const double g = lastAmplitude;

    const double x = kRelativeGateGain * g - gateEnvelope;
    // When more than 1e-9 below the target 6.32456 g, the envelope jumps to it. Otherwise it moves
    // 1e-4 of the gap towards it, plus 1e-9, each step.
    gateEnvelope = gateEnvelope + maxOf (x, kEnvelopeKnee) + kEnvelopeDecay * minOf (x, kEnvelopeKnee);

    // -inf and NaN fail this test, so gatedLevel keeps its last value.
    if (momentaryLufs > kAbsoluteGateLufs)
        gatedLevel = g;
    if (kOpenGateScale * g > gateEnvelope)
        heldLevel = gatedLevel;
    return heldLevel;
}
} // namespace tavrin
