#pragma once

#include "Stereo.h"

namespace tavrin
{
// Bilinear first-order smoother, one lane:
//   w[n] = k*x[n] + p*w[n-1]
//   low-pass:  y[n] = w[n] + w[n-1], k = (1 - p) / 2 (unity gain at DC)
//   high-pass: y[n] = w[n] - w[n-1], k = (1 + p) / 2 (unity gain at Nyquist)
struct OnePoleCoefficients
{
    double k = 0.0;
    double p = 0.0;
};

// The smoothers' steps over a lane type V (double, or Lanes<N> for N lanes at once) with the state
// w1 of those lanes; OnePoleLowPass and OnePoleHighPass take them with V = double.
template <class V>
inline V onePoleLowPassStep (const OnePoleCoefficients& c, V& w1, const V& x) noexcept
{
    const V w = V (c.k) * x + V (c.p) * w1;
    const V y = w + w1;
    w1 = w;
    return y;
}

template <class V>
inline V onePoleHighPassStep (const OnePoleCoefficients& c, V& w1, const V& x) noexcept
{
    const V w = V (c.k) * x + V (c.p) * w1;
    const V y = w - w1;
    w1 = w;
    return y;
}

struct OnePoleLowPass
{
    double w1 = 0.0;

    double process (const OnePoleCoefficients& c, double x) noexcept { return onePoleLowPassStep (c, w1, x); }

    void reset() noexcept { w1 = 0.0; }
};

struct OnePoleHighPass
{
    double w1 = 0.0;

    double process (const OnePoleCoefficients& c, double x) noexcept { return onePoleHighPassStep (c, w1, x); }

    void reset() noexcept { w1 = 0.0; }
};

// Two lanes of one smoother sharing coefficients.
template <typename Lane>
struct StereoOnePole
{
    Lane lane[kChannels];

    Stereo process (const OnePoleCoefficients& c, const Stereo& x) noexcept
    {
        return { lane[0].process (c, x[0]), lane[1].process (c, x[1]) };
    }

    void reset() noexcept
    {
        for (auto& l : lane)
            l.reset();
    }
};

using StereoOnePoleLowPass = StereoOnePole<OnePoleLowPass>;
using StereoOnePoleHighPass = StereoOnePole<OnePoleHighPass>;
} // namespace tavrin
