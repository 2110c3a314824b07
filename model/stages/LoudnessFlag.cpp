#include "LoudnessFlag.h"

#include "../dsp/ModelRate.h"
#include "../dsp/NanSafe.h"

#include <cmath>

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
} // namespace

void LoudnessFlag::initialize() noexcept
{
    weighting.initialize();
}

double LoudnessFlag::sawtooth (uint32_t sampleCounter) noexcept
{
    const double t = static_cast<double> (sampleCounter) / kModelSampleRate + 0.0;
    const double s = (std::fmod (t, kSawtoothPeriodSeconds) * kSawtoothRateHz * 2.0 - 1.0) * 2.0 + 2.0;
    return clampTo (s, 0.0, kInfinity);
}

double LoudnessFlag::process (const Stereo& input, double density, uint32_t sampleCounter) noexcept
{
    const Stereo y = weighting.process ({ input[0] / kInputDivisor, input[1] / kInputDivisor });
    const double level = maxOf (std::abs (kLevelGain * y[0]), std::abs (kLevelGain * y[1]));

    const double a = clampTo (density, 0.15, 1.0);
    const double r = clampTo (std::sqrt (5.89 * a), 1.0, 2.8);
    const double m = clampTo (a, 0.4216, 1.0);
    reading = clampTo (level * kReadingGain / (m * r) / a, 0.0, kReadingMax);

    const double margin = clampTo (sawtooth (sampleCounter) - reading, kMarginMin, kMarginMax);
    flag = margin > kMarginThreshold ? 1.0 : 0.0;
    return flag;
}
} // namespace tavrin
