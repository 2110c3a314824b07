/*
 * Keeps one peaking section for a stereo pair: each call compares its centre, gain and bandwidth
 * with the values last taken, redesigns from Nyquist fractions when any differs after initialize,
 * and zeroes the states once before the first sample.
 */
#include "PeakingFilter.h"

#include "PeakingDesign.h"

namespace tavrin
{
namespace
{
bool differs (double a, double b) noexcept { return ! (a == b); }
} // namespace

void PeakingEqState::initialize (double bandwidthHz, double sampleRate) noexcept
{
    initialized = true;
    redesignPending = false;
    fs = sampleRate;
    takenBandwidthHz = bandwidthHz;
    takenCentreHz = 0.0;
    takenGainDb = 0.0;
    statesValid = false;
    design = {};
    section = normalizedByA0 (design);
}

void PeakingEqState::redesign() noexcept
{
    const double nyquist = fs / 2.0;
    design = Q7s_DSP_designParamEQ_k (takenGainDb, takenCentreHz / nyquist, takenBandwidthHz / nyquist);
    // With a0 forced to 1, normalizedByA0 copies the designed coefficients unchanged.
    design.a0 = 1.0;
    section = normalizedByA0 (design);
}

Stereo PeakingEqState::process (const Stereo& x, double centreHz, double gainDb, double bandwidthHz) noexcept
{
    auto take = [this] (double& stored, double value) {
        if (differs (stored, value))
        {
            stored = value;
            // Before initialize the value is still stored, but no redesign is asked for.
            if (initialized)
                redesignPending = true;
        }
    };
    take (takenCentreHz, centreHz);
    take (takenGainDb, gainDb);
    take (takenBandwidthHz, bandwidthHz);

    if (redesignPending)
    {
        redesignPending = false;
        redesign();
    }

    if (! statesValid)
    {
        statesValid = true;
        state.states.z1.fill (kInitialState);
        state.states.z2.fill (kInitialState);
    }

    return state.process (section, x);
}
} // namespace tavrin
