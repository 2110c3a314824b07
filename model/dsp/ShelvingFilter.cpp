/*
 * Designs cookbook low- or high-shelf coefficients and runs them as a stereo filter: initialize
 * stores the settings, designs and clears the states, and each process call takes any changed
 * gain, slope or corner, redesigns once initialized, and filters both channels through one shared
 * section.
 */
#include "ShelvingFilter.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kSmallestSlope = 0.00001;

bool differs (double a, double b) noexcept { return ! (a == b); }
} // namespace

BiquadCoefficients Q7s_shelvingFilter_designFilter (double gainDb, double slope, double cornerHz, double sampleRate,
                                                   int shelfType) noexcept
{
    const double A = std::pow (10.0, gainDb / 40.0);
    // The corner as an angle with pi at Nyquist, so 12 kHz at 48 kHz gives pi/2; corners above
    // Nyquist are held at pi.
    double w0 = kPi * cornerHz / (sampleRate / 2.0);
    if (w0 > kPi)
        w0 = kPi;
    // A zero slope would divide by zero in 1/S, so it is replaced by the smallest slope.
    const double S = slope == 0.0 ? kSmallestSlope : slope;
    const double shape = (A + 1.0 / A) * (1.0 / S - 1.0) + 2.0;
    // With S = 1 the shape is exactly 2 for any gain, so alpha = sin(w0)/sqrt(2); negative shapes
    // from steep slopes are clamped to 0, making alpha 0.
    const double alpha = std::sin (w0) / 2.0 * std::sqrt (shape > 0.0 ? shape : 0.0);
    const double cw = std::cos (w0);
    const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;

    BiquadCoefficients c;
    if (shelfType == kLowShelf)
    {
        const double a0 = (A + 1.0) + (A - 1.0) * cw + twoSqrtAAlpha;
        c.b0 = A * ((A + 1.0) - (A - 1.0) * cw + twoSqrtAAlpha) / a0;
        c.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cw) / a0;
        c.b2 = A * ((A + 1.0) - (A - 1.0) * cw - twoSqrtAAlpha) / a0;
        c.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cw) / a0;
        c.a2 = ((A + 1.0) + (A - 1.0) * cw - twoSqrtAAlpha) / a0;
    }
    else
    {
        const double a0 = (A + 1.0) - (A - 1.0) * cw + twoSqrtAAlpha;
        c.b0 = A * ((A + 1.0) + (A - 1.0) * cw + twoSqrtAAlpha) / a0;
        c.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cw) / a0;
        c.b2 = A * ((A + 1.0) + (A - 1.0) * cw - twoSqrtAAlpha) / a0;
        c.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0;
        c.a2 = ((A + 1.0) - (A - 1.0) * cw - twoSqrtAAlpha) / a0;
    }
    // The b and a terms are already divided by the cookbook a0, so the stored a0 of 1 makes
    // normalizedByA0 pass them through.
    c.a0 = 1.0;
    return c;
}

void ShelvingFilter::initialize (double gainDb, double slope, double cornerHz, int shelfType, double sampleRate) noexcept
{
    initialized = true;
    fs = sampleRate;
    type = shelfType;
    storedGainDb = gainDb;
    storedSlope = slope;
    storedCornerHz = cornerHz;
    redesign();
    state.reset();
}

void ShelvingFilter::redesign() noexcept
{
    design = Q7s_shelvingFilter_designFilter (storedGainDb, storedSlope, storedCornerHz, fs, type);
    section = normalizedByA0 (design);
    changed = true;
}

Stereo ShelvingFilter::process (const Stereo& x, double gainDb, double slope, double cornerHz) noexcept
{
    bool anyChange = false;
    auto take = [&anyChange] (double& stored, double value) {
        if (differs (stored, value))
        {
            stored = value;
            anyChange = true;
        }
    };
    take (storedGainDb, gainDb);
    take (storedSlope, slope);
    take (storedCornerHz, cornerHz);

    // Values are stored even before initialize, but only an initialized filter redesigns.
    if (anyChange && initialized)
        redesign();

    return state.process (section, x);
}
} // namespace tavrin
