/*
 * Evaluates each filter form's transfer function at z^-1 = e^{-jw}, with w = 2*pi*f/fs, as a
 * complex value. The overload is chosen by coefficient type. The array overload multiplies the
 * responses of its sections, and magnitudeDbAt passes the product through toDb.
 */
#pragma once

// Frequency responses of the model's filter forms, so tests (and plots) measure the filters
// from their coefficients instead of restating formulas. Not for the audio thread.

#include "Df2Section.h"
#include "ModelRate.h"
#include "OnePole.h"
#include "Tdf2Section.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstddef>

namespace tavrin
{
using Response = std::complex<double>;

inline constexpr double kResponsePi = 3.14159265358979323846;

// z^-1 at frequencyHz.
inline Response unitDelayAt (double frequencyHz, double sampleRate = kModelSampleRate)
{
    // For example, 12 kHz at 48 kHz gives w = pi/2, so z^-1 = -j.
    const double w = 2.0 * kResponsePi * frequencyHz / sampleRate;
    return std::polar (1.0, -w);
}

inline Response responseAt (const Tdf2Coefficients& c, double frequencyHz, double sampleRate = kModelSampleRate)
{
    const Response z1 = unitDelayAt (frequencyHz, sampleRate);
    const Response z2 = z1 * z1;
    // The leading denominator term is taken as 1, so these coefficients must already be scaled to
    // a0 = 1.
    return (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
}

inline Response responseAt (const BiquadCoefficients& c, double frequencyHz, double sampleRate = kModelSampleRate)
{
    const Response z1 = unitDelayAt (frequencyHz, sampleRate);
    const Response z2 = z1 * z1;
    // The stored a0 stays in the denominator, so these coefficients need not be scaled first.
    return (c.b0 + c.b1 * z1 + c.b2 * z2) / (c.a0 + c.a1 * z1 + c.a2 * z2);
}

// w = g*x + c1*w1 + c2*w2, y = w + b1*w1 + b2*w2.
inline Response responseAt (const Df2Coefficients& c, double frequencyHz, double sampleRate = kModelSampleRate)
{
    const Response z1 = unitDelayAt (frequencyHz, sampleRate);
    const Response z2 = z1 * z1;
    // The feedback terms are added in the recursion, so they are subtracted in the denominator.
    // With Butterworth low-pass b1 = 2 and b2 = 1, the numerator at DC is 4g.
    return c.g * (1.0 + c.b1 * z1 + c.b2 * z2) / (1.0 - c.c1 * z1 - c.c2 * z2);
}

inline Response lowPassResponseAt (const OnePoleCoefficients& c, double frequencyHz, double sampleRate = kModelSampleRate)
{
    const Response z1 = unitDelayAt (frequencyHz, sampleRate);
    // The factor (1 + z^-1) vanishes at Nyquist; at DC the response is 2k/(1 - p).
    return c.k * (1.0 + z1) / (1.0 - c.p * z1);
}

inline Response highPassResponseAt (const OnePoleCoefficients& c, double frequencyHz, double sampleRate = kModelSampleRate)
{
    const Response z1 = unitDelayAt (frequencyHz, sampleRate);
    // The factor (1 - z^-1) vanishes at DC; at Nyquist the response is 2k/(1 + p).
    return c.k * (1.0 - z1) / (1.0 - c.p * z1);
}

// Product of the responses of sections in series.
template <typename Section, std::size_t N>
Response responseAt (const std::array<Section, N>& sections, double frequencyHz, double sampleRate = kModelSampleRate)
{
    // The product starts at 1, so an empty array gives unity gain.
    Response h { 1.0, 0.0 };
    for (const auto& s : sections)
        h *= responseAt (s, frequencyHz, sampleRate);
    return h;
}

// A zero response gives -infinity dB through log10(0).
inline double toDb (Response h) { return 20.0 * std::log10 (std::abs (h)); }

template <typename Filter>
double magnitudeDbAt (const Filter& f, double frequencyHz, double sampleRate = kModelSampleRate)
{
    return toDb (responseAt (f, frequencyHz, sampleRate));
}
} // namespace tavrin
