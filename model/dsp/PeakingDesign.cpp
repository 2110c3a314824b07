/*
 * Turns a gain in dB and a centre and bandwidth given as Nyquist fractions into peaking-section
 * coefficients with a0 at 1; gains near 0 dB, or whose band power would equal the peak power or
 * unity, give the pass-through section.
 */
#include "PeakingDesign.h"

#include <cmath>
#include <limits>

namespace tavrin
{
namespace
{
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kPi = 3.14159265358979323846;

double atMostOne (double v) noexcept { return v > 1.0 ? 1.0 : v; }

double cosOfNyquistFraction (double w0) noexcept
{
    // Exact values at these points let the shelf test below compare cw with 1 and -1 exactly, and
    // give a true zero at half Nyquist.
    if (w0 == 0.0)
        return 1.0;
    if (w0 == 1.0)
        return -1.0;
    if (w0 == 0.5)
        return 0.0;
    return std::cos (kPi * w0);
}
} // namespace

BiquadCoefficients Q7s_DSP_designParamEQ_k (double gainDb, double centreOfNyquist, double bandwidthOfNyquist) noexcept
{
    const BiquadCoefficients flat {};
    if (std::fabs (gainDb) <= kEpsilon)
        return flat;

    const double peakPower = std::pow (10.0, gainDb / 10.0);
    const double bandPower = gainDb == -std::numeric_limits<double>::infinity() ? 0.5 : std::pow (10.0, gainDb / 20.0);
    if (std::fabs (peakPower - bandPower) <= kEpsilon || std::fabs (bandPower - 1.0) <= kEpsilon)
        return flat;

    const double w0 = atMostOne (centreOfNyquist);
    const double bw = atMostOne (bandwidthOfNyquist);
    const double t = bw < 0.0 ? 0.0 : std::tan (kPi * bw / 2.0);
    // For 6 dB: peakPower 3.981 and bandPower 1.995, so g = sqrt(1.986 / 0.995), about 1.41.
    const double g = std::sqrt ((peakPower - bandPower) / (bandPower - 1.0));
    const double cw = cosOfNyquistFraction (w0);

    if (g == 0.0)
        return { 0.0, 0.0, 0.0, 1.0, 0.0, 0.0 };

    const double r = std::sqrt (peakPower) * t;
    const double d = t + g;
    const double b0 = (g + r) / d;

    if (cw == 1.0 || cw == -1.0) // shelf at DC or at Nyquist
        return { b0, cw * (r - g) / d, 0.0, 1.0, cw * (t - g) / d, 0.0 };

    const double a1 = -2.0 * g * cw / d;
    return { b0, a1, (g - r) / d, 1.0, a1, (g - t) / d };
}
} // namespace tavrin
