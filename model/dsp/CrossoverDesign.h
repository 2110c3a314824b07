#pragma once

#include "ModelRate.h"
#include "Tdf2Section.h"

#include <array>

namespace tavrin
{
constexpr int kCrossoverSections = 4;
constexpr int kMaxCrossoverOrder = 8; // the most that four second-order sections hold

using CrossoverSections = std::array<BiquadCoefficients, kCrossoverSections>;

// One two-way crossover: low-pass and high-pass halves of up to four sections each (unused
// sections pass through) sharing their denominators, and the polarity factor that makes
// low-pass + polarity * high-pass an all-pass.
struct CrossoverCoefficients
{
    CrossoverSections lowPass {};
    CrossoverSections highPass {};
    double polarity = 1.0;
};

// Designs one crossover at cutoffHz (at or above fs/2 it is taken as fs/2 - 1).
// Even order n: Linkwitz-Riley, the square of a Butterworth of order n/2 (-6.02 dB at the
// cutoff). Odd n: plain Butterworth of order n. Bilinear transform pre-warped at the cutoff.
// The order is rounded and limited to [1, 8]. Polarity: -1 for n = 2 and 6, +1 otherwise.
// For n = 2, with K = tan(pi*fc/fs) and q = (K-1)/(K+1):
//   LP = [K/(1+K) * (1 + z^-1)/(1 + q z^-1)]^2,  HP = [1/(1+K) * (1 - z^-1)/(1 + q z^-1)]^2.
CrossoverCoefficients tuneCrossoverFilterCoefficients (double cutoffHz, double order,
                                                      double sampleRate = kModelSampleRate) noexcept;

// The three-crossover object of the four-band split: ascending frequencies f1 < f2 < f3, their
// orders, the sample rate and one coefficient set per crossover ([0] lowest .. [2] highest).
struct FourBandCrossoverFilter
{
    std::array<double, 3> frequenciesHz { 300.0, 400.0, 500.0 };
    std::array<double, 3> orders { 2.0, 2.0, 2.0 };
    double sampleRate = kModelSampleRate;
    std::array<CrossoverCoefficients, 3> crossovers {};
};

// Resets every section to pass-through, then designs the middle, the lowest and the highest
// crossover, in that order, from the object's frequencies and orders.
void FourBandCrossoverFilter_setupIm (FourBandCrossoverFilter& filter) noexcept;
} // namespace tavrin
