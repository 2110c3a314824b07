/*
 * Quantises each output sample onto the integer grid of the chosen bit depth, with TPDF dither at
 * 16 bits and below. The constructor fixes the mode once; process() applies it sample by sample,
 * drawing noise from a seeded xorshift generator.
 */
#include "output/OutputQuantiser.h"

#include <algorithm>
#include <cmath>

namespace tavrin::render
{
namespace
{
constexpr int kDitheredMaxBits = 16;
} // namespace

OutputQuantiser::OutputQuantiser (int bitsPerSample, bool floatingPoint)
{
    passThrough = floatingPoint || bitsPerSample >= 32;
    dithered = ! passThrough && bitsPerSample <= kDitheredMaxBits;
    // 2^(bits - 1): 32768 at 16 bits, so full scale ±1.0 spans the integer range.
    steps = std::ldexp (1.0, bitsPerSample - 1);
}

float OutputQuantiser::nextUniform() noexcept
{
    // xorshift32: uniform in [0, 1).
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    // Dividing by 2^32 maps the full 32-bit state into [0, 1).
    return (float) ((double) randomState * (1.0 / 4294967296.0));
}

float OutputQuantiser::process (float sample) noexcept
{
    if (passThrough)
        return sample;
    double scaled = (double) sample * steps;
    if (dithered)
        scaled += (double) nextUniform() - (double) nextUniform();
    // A value k / steps survives the writer's conversion to k exactly.
    const double q = std::clamp (std::round (scaled), -steps, steps - 1.0);
    return (float) (q / steps);
}
} // namespace tavrin::render
