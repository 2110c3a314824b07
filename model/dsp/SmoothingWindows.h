#pragma once

#include <array>
#include <cstddef>

namespace tavrin
{
// Bell-shaped smoothing windows: symmetric four-term Blackman-Harris windows scaled to unit sum,
// built at compile time.
namespace smoothing_windows
{
constexpr double kPi = 3.14159265358979323846;

// cos(x) for any finite x: reduced to [-pi, pi], then a Taylor series to full precision.
constexpr double cosine (double x) noexcept
{
    const double twoPi = 2.0 * kPi;
    const double turns = x / twoPi;
    const auto whole = static_cast<long long> (turns >= 0.0 ? turns + 0.5 : turns - 0.5);
    const double r = x - static_cast<double> (whole) * twoPi;
    const double r2 = r * r;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n < 30; ++n)
    {
        term *= -r2 / static_cast<double> ((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

// a0 .. a3 of the four-term Blackman-Harris window.
inline constexpr std::array<double, 4> kBlackmanHarris { 0.35875, 0.48829, 0.14128, 0.01168 };

template <std::size_t N>
constexpr std::array<double, N> blackmanHarrisUnitSum() noexcept
{
    static_assert (N > 1);
    const double a0 = kBlackmanHarris[0], a1 = kBlackmanHarris[1], a2 = kBlackmanHarris[2], a3 = kBlackmanHarris[3];
    std::array<double, N> w {};
    double sum = 0.0;
    for (std::size_t n = 0; n < N; ++n)
    {
        const std::size_t fromEdge = n < N - 1 - n ? n : N - 1 - n;   // exactly symmetric
        const double phase = 2.0 * kPi * static_cast<double> (fromEdge) / static_cast<double> (N - 1);
        w[n] = a0 - a1 * cosine (phase) + a2 * cosine (2.0 * phase) - a3 * cosine (3.0 * phase);
        sum += w[n];
    }
    for (auto& v : w)
        v /= sum;
    return w;
}

// The sum of the window before scaling, formed as above.
template <std::size_t N>
constexpr double blackmanHarrisSum() noexcept
{
    const double a0 = kBlackmanHarris[0], a1 = kBlackmanHarris[1], a2 = kBlackmanHarris[2], a3 = kBlackmanHarris[3];
    double sum = 0.0;
    for (std::size_t n = 0; n < N; ++n)
    {
        const std::size_t fromEdge = n < N - 1 - n ? n : N - 1 - n;
        const double phase = 2.0 * kPi * static_cast<double> (fromEdge) / static_cast<double> (N - 1);
        sum += a0 - a1 * cosine (phase) + a2 * cosine (2.0 * phase) - a3 * cosine (3.0 * phase);
    }
    return sum;
}
} // namespace smoothing_windows
} // namespace tavrin
