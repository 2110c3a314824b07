#pragma once

#include <cmath>
#include <complex>

namespace tavrin::test
{
constexpr double kTestRate = 48000.0;
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Runs a unit sine of frequencyHz through `step` (double -> double), lets it settle for
// settleSamples, then returns the complex gain at that frequency, found by correlating the
// output with the tone over a whole number of cycles (about measureSeconds long).
template <typename Step>
std::complex<double> measureToneGain (Step&& step, double frequencyHz, int settleSamples, double measureSeconds = 0.5)
{
    const double w = kTwoPi * frequencyHz / kTestRate;
    long n = 0;
    for (; n < settleSamples; ++n)
        step (std::sin (w * static_cast<double> (n)));

    const double cycles = std::ceil (measureSeconds * frequencyHz);
    // Choose a length close to a whole number of cycles.
    const long length = static_cast<long> (std::llround (cycles * kTestRate / frequencyHz));
    std::complex<double> acc { 0.0, 0.0 };
    for (long i = 0; i < length; ++i, ++n)
    {
        const double y = step (std::sin (w * static_cast<double> (n)));
        acc += y * std::polar (1.0, -w * static_cast<double> (n));
    }
    // The input tone correlates to length/(2j) against the same reference.
    return acc / (static_cast<double> (length) / std::complex<double> (0.0, 2.0));
}

template <typename Step>
double measureToneGainDb (Step&& step, double frequencyHz, int settleSamples, double measureSeconds = 0.5)
{
    return 20.0 * std::log10 (std::abs (measureToneGain (step, frequencyHz, settleSamples, measureSeconds)));
}
} // namespace tavrin::test
