#pragma once

#include "ModelRate.h"
#include "Stereo.h"
#include "Tdf2Section.h"

namespace tavrin
{
constexpr int kLowShelf = 1; // any other shelf type designs a high shelf

// Audio EQ Cookbook shelf with slope S: A = 10^(gain/40), w0 = pi*f0/(fs/2) (at most pi),
// alpha = sin(w0)/2 * sqrt(max(0, (A + 1/A)(1/S - 1) + 2)); S = 0 is taken as 0.00001.
// Returns coefficients already divided by the cookbook a0 (stored a0 = 1). A gain of 0 dB gives
// b equal to a, a flat response.
BiquadCoefficients Q7s_shelvingFilter_designFilter (double gainDb, double slope, double cornerHz, double sampleRate,
                                                   int shelfType) noexcept;

// Stereo shelving filter object: redesigns when its gain, slope or corner frequency differs from
// the values last designed for (NaN counts as a difference), then filters both channels through
// one transposed DF2 section.
class ShelvingFilter
{
public:
    // Designs at once from the given settings and clears the states.
    void initialize (double gainDb, double slope, double cornerHz, int shelfType,
                     double sampleRate = kModelSampleRate) noexcept;

    Stereo process (const Stereo& x, double gainDb, double slope, double cornerHz) noexcept;

    const BiquadCoefficients& coefficients() const noexcept { return design; }
    bool coefficientsChanged() const noexcept { return changed; }

private:
    void redesign() noexcept;

    bool initialized = false;
    bool changed = false;
    double fs = kModelSampleRate;
    double storedGainDb = 0.0;
    double storedSlope = 0.0;
    double storedCornerHz = 0.0;
    int type = 0;
    BiquadCoefficients design {};
    Tdf2Coefficients section {};
    Tdf2Lanes<> state;
};
} // namespace tavrin
