#pragma once

#include "ModelRate.h"
#include "Stereo.h"
#include "Tdf2Section.h"

namespace tavrin
{
// Stereo peaking filter that redesigns itself (Q7s_DSP_designParamEQ_k) when its centre, gain
// or bandwidth differs from the value last taken (NaN counts as a difference). Both channels
// share one transposed DF2 section.
class PeakingEqState
{
public:
    // Stores centre 0 Hz, gain 0 dB and the instance's bandwidth with pass-through coefficients,
    // so that the first call designs the real filter; the states restart on that call.
    void initialize (double bandwidthHz, double sampleRate = kModelSampleRate) noexcept;

    Stereo process (const Stereo& x, double centreHz, double gainDb, double bandwidthHz) noexcept;

    const BiquadCoefficients& coefficients() const noexcept { return design; }

private:
    void redesign() noexcept;

    bool initialized = false;
    bool redesignPending = false;
    double fs = kModelSampleRate;
    double takenBandwidthHz = 0.0;
    double takenCentreHz = 0.0;
    double takenGainDb = 0.0;
    bool statesValid = false;
    static constexpr double kInitialState = 0.0;
    BiquadCoefficients design {};
    Tdf2Coefficients section {};
    Tdf2Lanes<> state;
};

// The per-sample block under its routine name.
inline Stereo Q7s_DSP_SingleBandParametricEQ (PeakingEqState& eq, const Stereo& x, double centreHz, double gainDb,
                                              double bandwidthHz) noexcept
{
    return eq.process (x, centreHz, gainDb, bandwidthHz);
}
} // namespace tavrin
