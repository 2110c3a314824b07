#pragma once

#include <cstdint>

namespace tavrin::render
{
// Rounds samples onto the grid of an integer output format so that the file holds exactly what
// the loudness report measured. At 16 bits and below it adds triangular (TPDF) dither of ±1 LSB
// first. Floating-point and 32-bit outputs pass unchanged. The dither sequence is fixed, so a
// render is reproducible.
class OutputQuantiser
{
public:
    OutputQuantiser (int bitsPerSample, bool floatingPoint);

    float process (float sample) noexcept;

    bool isDithered() const noexcept { return dithered; }

private:
    float nextUniform() noexcept;

    bool passThrough = true;
    bool dithered = false;
    double steps = 0.0; // quantisation steps per unit amplitude
    uint32_t randomState = 0x2545f491u;
};
} // namespace tavrin::render
