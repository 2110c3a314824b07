#pragma once

#include "../dsp/HoldReleaseFollower.h"
#include "../dsp/OnePole.h"
#include "ExponentialMean.h"

namespace tavrin
{
// Slow display chain of the long-term readout: an exponentially weighted mean of longRms^2 whose
// memory is cut short while the loudness target is moving, and a slowly falling envelope of its
// square root.
class LongTermDisplay
{
public:
    // Restarts the tracker, activity, mean and envelope; the slow ramp keeps running.
    void initialize() noexcept;

    // Returns the display amplitude y for this step.
    double process (double smoothedTargetGain, double longRms) noexcept;

    OnePoleLowPass slowRamp;              // rises from 0 to 1 after construction (~0.15 Hz)
    HoldReleaseFollower targetTracker;    // follows the smoothed target gain
    double previousTracker = 0.0;
    double activity = 0.0;                // near 1 right after a target change, decays after
    ExponentialMean ewmaMean;             // of longRms^2
    HoldReleaseFollower displayEnvelope;  // follows sqrt of the mean
};
} // namespace tavrin
