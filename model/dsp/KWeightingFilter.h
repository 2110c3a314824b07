#pragma once

#include "Stereo.h"
#include "Tdf2Section.h"

#include <array>

namespace tavrin
{
// ITU-R BS.1770 K-weighting at 48 kHz, stereo: u = g1*x, shelf section, v = g2*u', RLB
// high-pass section, y = g3*v'. Both channels share the coefficients.
struct WeightingFilterState
{
    // Loads the fixed 48 kHz coefficient set (scale values 1) and clears the states.
    void initialize() noexcept;

    Stereo process (const Stereo& x) noexcept;

    std::array<Tdf2Coefficients, 2> sections {};
    std::array<double, 3> scale { 1.0, 1.0, 1.0 };
    Tdf2Lanes<> shelfStage;
    Tdf2Lanes<> highPassStage;
};

// The per-sample block under its routine name.
inline Stereo Q7s_DSP_WeightingFilter1 (WeightingFilterState& filter, const Stereo& x) noexcept
{
    return filter.process (x);
}
} // namespace tavrin
