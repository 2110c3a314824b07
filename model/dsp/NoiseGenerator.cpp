/*
 * Seeds and steps UniformNoise. A seed becomes a nonzero state word no larger than 2^31 - 2, and
 * each advance multiplies that word by 16807 modulo 2^31 - 1, then scales the result into the
 * range from lo to hi. seed sets the range and takes the first step, so value() is only meaningful
 * after it.
 */
#include "NoiseGenerator.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr uint64_t kMultiplier = 16807;
constexpr uint64_t kModulus = 2147483647;  // 2^31 - 1
constexpr double kScale = 4.656612875245797e-10;
constexpr uint32_t kZeroSeedState = 1144108930u;
constexpr uint32_t kMaxState = 2147483646u;

// 16807 r mod (2^31 - 1) for r < 2^31 - 1, folding the 46-bit product at bit 31 (2^31 is 1 modulo
// 2^31 - 1): the same numbers as Schrage's 32-bit method, without its divisions.
uint32_t lehmerStep (uint32_t r) noexcept
{
    uint64_t x = kMultiplier * r;
    // Example of the fold: x = 2^31 + 5 gives 5 + 1 = 6, which is (2^31 + 5) mod (2^31 - 1).
    x = (x & kModulus) + (x >> 31);
    if (x >= kModulus)
        x -= kModulus;
    return static_cast<uint32_t> (x);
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
    // A zero word would stay zero under the multiplication, so it is replaced with a fixed nonzero
    // state.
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
    word = lehmerStep (word);
    current = static_cast<double> (word) * kScale * (hi - lo) + lo;
    return current;
}
} // namespace tavrin
