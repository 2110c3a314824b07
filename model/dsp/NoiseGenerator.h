#pragma once

#include <cstdint>

namespace tavrin
{
// Minimal-standard multiplicative congruential generator scaled to [min, max]:
//   r <- 16807 * r mod (2^31 - 1), evaluated with Schrage's decomposition
//   (q = 127773, r' = 2836) so that no intermediate value leaves 32 bits;
//   out = r * 4.656612875245797e-10 * (max - min) + min.
class UniformNoise
{
public:
    // Turns a seed into the first state word, then steps once so that value() is the first output.
    void seed (double seedValue, double minValue = -1.0, double maxValue = 1.0) noexcept;

    // The current output (valid after seed()).
    double value() const noexcept { return current; }

    // Advances the generator and returns the new output.
    double advance() noexcept;

    uint32_t state() const noexcept { return word; }

    // Seed to first state word, before the first step.
    static uint32_t seedToState (double seedValue) noexcept;

private:
    uint32_t word = 0;
    double lo = -1.0, hi = 1.0, current = 0.0;
};
} // namespace tavrin
