#include "NoiseGenerator.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = 127773;  // (2^31 - 1) / 16807
constexpr int32_t kRemainder = 2836;   // (2^31 - 1) % 16807
constexpr int32_t kModulus = 2147483647;
constexpr double kScale = 4.656612875245797e-10;
constexpr uint32_t kZeroSeedState = 1144108930u;
constexpr uint32_t kMaxState = 2147483646u;

uint32_t schrageStep (uint32_t r) noexcept
{
    const auto hi = static_cast<int32_t> (r / kQuotient);
    const auto lo = static_cast<int32_t> (r % kQuotient);
    int32_t next = kMultiplier * lo - kRemainder * hi;
    if (next < 0)
        next += kModulus;
    return static_cast<uint32_t> (next);
}
} // namespace

uint32_t UniformNoise::seedToState (double seedValue) noexcept
{
    double s = std::floor (seedValue);
    if (! std::isfinite (s))
        s = 0.0;
    s = std::fmod (s, 4294967296.0);
    const auto word = static_cast<uint32_t> (static_cast<int64_t> (s));
    const uint32_t t = (word >> 16) + (word & 0x8000u) + 65536u * (word + (word & 0x8000u));
    if (t == 0)
        return kZeroSeedState;
    return t >= kMaxState ? kMaxState : t;
}

void UniformNoise::seed (double seedValue, double minValue, double maxValue) noexcept
{
    lo = minValue;
    hi = maxValue;
    word = seedToState (seedValue);
    advance();
}

double UniformNoise::advance() noexcept
{
    word = schrageStep (word);
    current = static_cast<double> (word) * kScale * (hi - lo) + lo;
    return current;
}
} // namespace tavrin
