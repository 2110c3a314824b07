#include "LoudnessFlag.h"

#include "../dsp/ModelRate.h"
#include "../dsp/NanSafe.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavrin
{
namespace
{
constexpr double kInputDivisor = 0.446684;
constexpr double kLevelGain = 0.630957;    // -4 dB
constexpr double kReadingGain = 3.5;
constexpr double kReadingMax = 3.8;
constexpr double kSawtoothPeriodSeconds = 0.015384615384615385;   // 1/65 s
constexpr double kSawtoothRateHz = 65.0;
constexpr double kMarginMin = 0.07;
constexpr double kMarginMax = 0.10025;
constexpr double kMarginThreshold = 0.1;

struct DoubleParts
{
    int exponent;        // biased
    uint64_t mantissa;   // with the implicit bit: the value is mantissa * 2^(exponent - 1075)
};

DoubleParts partsOf (double x) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    constexpr uint64_t kFraction = (uint64_t { 1 } << 52) - 1;
    return { static_cast<int> (bits >> 52), (bits & kFraction) | (uint64_t { 1 } << 52) };
}

// std::fmod (t, kSawtoothPeriodSeconds) for t >= 0, by integer arithmetic. fmod's result is exact:
// t - k * period with k = floor (t / period). With both values as integers on the period's binary
// scale, k estimated in floating point (off by at most one) and corrected, the remainder is that
// same value.
double sawtoothPhase (double t) noexcept
{
    if (! (t >= kSawtoothPeriodSeconds))
        return t;   // also 0 and NaN, as fmod
    const DoubleParts period = partsOf (kSawtoothPeriodSeconds);
    const DoubleParts time = partsOf (t);
    const auto scaled = static_cast<__int128> (time.mantissa) << (time.exponent - period.exponent);
    const auto k = static_cast<uint64_t> (t * kSawtoothRateHz);
    const auto q = static_cast<__int128> (period.mantissa);
    __int128 r = scaled - static_cast<__int128> (k) * q;
    r += r < 0 ? q : (r >= q ? -q : 0);
    const double unit = kSawtoothPeriodSeconds / static_cast<double> (period.mantissa);   // a power of two
    return static_cast<double> (static_cast<uint64_t> (r)) * unit;
}
} // namespace

void LoudnessFlag::initialize() noexcept
{
    weighting.initialize();
}

double LoudnessFlag::sawtooth (uint32_t sampleCounter) noexcept
{
    const double t = static_cast<double> (sampleCounter) / kModelSampleRate + 0.0;
    const double s = (sawtoothPhase (t) * kSawtoothRateHz * 2.0 - 1.0) * 2.0 + 2.0;
    return clampTo (s, 0.0, kInfinity);
}

double LoudnessFlag::process (const Stereo& input, double density, uint32_t sampleCounter) noexcept
{
    const Stereo y = weighting.process ({ input[0] / kInputDivisor, input[1] / kInputDivisor });
    const double level = maxOf (std::abs (kLevelGain * y[0]), std::abs (kLevelGain * y[1]));

    // The density terms change only with the density.
    if (! (density == densityTaken))
    {
        densityTaken = density;
        densityTerm = clampTo (density, 0.15, 1.0);
        const double r = clampTo (std::sqrt (5.89 * densityTerm), 1.0, 2.8);
        const double m = clampTo (densityTerm, 0.4216, 1.0);
        densityScale = m * r;
    }
    reading = clampTo (level * kReadingGain / densityScale / densityTerm, 0.0, kReadingMax);

    const double margin = clampTo (sawtooth (sampleCounter) - reading, kMarginMin, kMarginMax);
    flag = margin > kMarginThreshold ? 1.0 : 0.0;
    return flag;
}
} // namespace tavrin
