#pragma once

#include <limits>

namespace tavrin
{
// Gating of the momentary loudness for the long-term readout: the momentary amplitude counts
// while it is above -70 LUFS (absolute gate) and within 10 dB of its slowly decaying peak
// (relative gate); otherwise the last counted amplitude is held.
class RelativeGate
{
public:
    void reset() noexcept
    {
        gateEnvelope = 0.0;
        gatedLevel = 0.0;
        heldLevel = 0.0;
    }

    // Takes the momentary loudness in LUFS (-inf allowed); returns heldLevel.
    double process (double momentaryLufs) noexcept;

    double gateEnvelope = 0.0;   // peak of 20 * 10^-0.5 * amplitude, decaying by 1e-4 per step
    double gatedLevel = 0.0;     // amplitude of the last momentary loudness above -70 LUFS
    double heldLevel = 0.0;      // gatedLevel while the relative gate is open

private:
    // The meter holds its loudness for 4800 steps: the amplitude is converted once per change.
    double lastLufs = std::numeric_limits<double>::quiet_NaN();
    double lastAmplitude = std::numeric_limits<double>::quiet_NaN();
};

// 10^(lufs / 20): exact for the exponents 0, +-1, 2 and 0.5, 0 for -inf, NaN stays NaN.
double lufsToAmplitude (double lufs) noexcept;
} // namespace tavrin
