#pragma once

#include "../dsp/KWeightingFilter.h"
#include "../dsp/Stereo.h"

#include <cstdint>
#include <limits>

namespace tavrin
{
// Loudness-weighted side branch of the band compensators: a 65 Hz pulse train whose duty cycle
// falls linearly as the K-weighted reading of the combined processed bands rises.
class LoudnessFlag
{
public:
    // Reloads the weighting filter's coefficients and clears its states.
    void initialize() noexcept;

    // input: the side-branch pair stored at the end of the previous step; density: D;
    // sampleCounter: the root step's free-running count, the time base of the sawtooth.
    // Returns the flag, 0 or 1.
    double process (const Stereo& input, double density, uint32_t sampleCounter) noexcept;

    // The sawtooth reference at sample n: 0 ... 4, once every 1/65 s.
    static double sawtooth (uint32_t sampleCounter) noexcept;

    // Results of the last step.
    double reading = 0.0;   // weighted level, 0 ... 3.8
    double flag = 0.0;      // F

private:
    WeightingFilterState weighting;
    double densityTaken = std::numeric_limits<double>::quiet_NaN();   // the density the terms below were made from
    double densityTerm = 0.0;    // the density limited to 0.15 ... 1
    double densityScale = 0.0;   // its two reading limits multiplied
};
} // namespace tavrin
