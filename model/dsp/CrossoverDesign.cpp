/*
 * Turns a cutoff, an order and a sample rate into crossover coefficients. The order is rounded and
 * limited. Even orders use each Butterworth section twice, odd orders once, and an odd Butterworth
 * order adds a first-order pair. Each section is built in analog form, mapped by the pre-warped
 * bilinear transform and scaled to a0 = 1. The four-band setup designs all three crossovers from
 * the filter object's own fields.
 */
#include "CrossoverDesign.h"

#include <cmath>
#include <cstddef>

namespace tavrin
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

int usableOrder (double order) noexcept
{
    // NaN also fails order >= 1.0, so NaN and anything below 1 both become order 1.
    if (! (order >= 1.0))
        return 1;
    const auto n = static_cast<int> (std::lround (order));
    // lround rounds half away from zero, so 2.5 gives 3 and 8.4 gives 8; anything above 8 is held
    // at 8.
    return n > kMaxCrossoverOrder ? kMaxCrossoverOrder : (n < 1 ? 1 : n);
}

BiquadCoefficients divideByA0 (BiquadCoefficients c) noexcept
{
    const double a0 = c.a0;
    // All five coefficients are divided by the same a0, and only then is a0 set to 1, so the
    // response is unchanged.
    c.b0 /= a0;
    c.b1 /= a0;
    c.b2 /= a0;
    c.a1 /= a0;
    c.a2 /= a0;
    c.a0 = 1.0;
    return c;
}

// Analog 1/(s^2 + damping*s + 1) and s^2/(...), s = (1/K)(1 - z^-1)/(1 + z^-1).
void secondOrderPair (double K, double damping, BiquadCoefficients& lp, BiquadCoefficients& hp) noexcept
{
    const double K2 = K * K;
    // Multiplying s^2 + damping*s + 1 by K^2(1 + z^-1)^2 gives these three denominator terms; the
    // low-pass numerator is K^2(1 + z^-1)^2 and the high-pass numerator is (1 - z^-1)^2.
    const double a0 = 1.0 + damping * K + K2;
    const double a1 = 2.0 * (K2 - 1.0);
    const double a2 = 1.0 - damping * K + K2;
    lp = divideByA0 ({ K2, 2.0 * K2, K2, a0, a1, a2 });
    hp = divideByA0 ({ 1.0, -2.0, 1.0, a0, a1, a2 });
}

// Analog 1/(s + 1) and s/(s + 1), squared when `squared` (one second-order section).
void firstOrderPair (double K, bool squared, BiquadCoefficients& lp, BiquadCoefficients& hp) noexcept
{
    const double a0 = 1.0 + K;
    const double a1 = K - 1.0;
    if (! squared)
    {
        lp = divideByA0 ({ K, K, 0.0, a0, a1, 0.0 });
        hp = divideByA0 ({ 1.0, -1.0, 0.0, a0, a1, 0.0 });
        return;
    }
    // Squaring a0 + a1 z^-1 gives a0^2, 2*a0*a1 and a1^2; the numerators square the same way.
    const double d0 = a0 * a0, d1 = 2.0 * a0 * a1, d2 = a1 * a1;
    lp = divideByA0 ({ K * K, 2.0 * K * K, K * K, d0, d1, d2 });
    hp = divideByA0 ({ 1.0, -2.0, 1.0, d0, d1, d2 });
}
} // namespace

CrossoverCoefficients tuneCrossoverFilterCoefficients (double cutoffHz, double order, double sampleRate) noexcept
{
    const double nyquist = sampleRate / 2.0;
    // At fc = fs/2, tan(pi*fc/fs) would be infinite, so the cutoff moves 1 Hz below Nyquist.
    const double fc = cutoffHz >= nyquist ? nyquist - 1.0 : cutoffHz;
    const int n = usableOrder (order);
    const bool linkwitzRiley = n % 2 == 0;
    // For n = 6, the Butterworth order is 3: one second-order section used twice plus a squared
    // first-order section, four sections in all. For n = 8, two second-order sections are each
    // used twice.
    const int butterworthOrder = linkwitzRiley ? n / 2 : n;
    const double K = std::tan (kPi * fc / sampleRate);

    CrossoverCoefficients c;
    std::size_t next = 0;
    for (int k = 1; k <= butterworthOrder / 2; ++k)
    {
        // For Butterworth order 4, k = 1 gives damping 2 sin(pi/8) ≈ 0.765 and k = 2 gives 2
        // sin(3pi/8) ≈ 1.848.
        const double damping = 2.0 * std::sin (kPi * (2.0 * k - 1.0) / (2.0 * butterworthOrder));
        BiquadCoefficients lp, hp;
        secondOrderPair (K, damping, lp, hp);
        for (int copy = 0; copy < (linkwitzRiley ? 2 : 1); ++copy, ++next)
        {
            c.lowPass[next] = lp;
            c.highPass[next] = hp;
        }
    }
    if (butterworthOrder % 2 == 1)
    {
        // For even n, the squared first-order pair fills one biquad; for odd n, the plain
        // first-order pair leaves b2 and a2 at zero.
        firstOrderPair (K, linkwitzRiley, c.lowPass[next], c.highPass[next]);
        ++next;
    }

    c.polarity = (n == 2 || n == 6) ? -1.0 : 1.0;
    return c;
}

void FourBandCrossoverFilter_setupIm (FourBandCrossoverFilter& filter) noexcept
{
    filter.crossovers = {};
    // Each design reads and writes only its own index, so the order of the three designs changes
    // no result.
    for (const std::size_t k : { std::size_t { 1 }, std::size_t { 0 }, std::size_t { 2 } })
        filter.crossovers[k] = tuneCrossoverFilterCoefficients (filter.frequenciesHz[k], filter.orders[k], filter.sampleRate);
}
} // namespace tavrin
