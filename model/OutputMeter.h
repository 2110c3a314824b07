#pragma once

#include "LoudnessMeter.h"
#include "ModelIO.h"
#include "readouts/LoudnessReadouts.h"

namespace tavrin
{
// What the loudness measurement reads from one step of the model.
struct MeterFeed
{
    Stereo output {};            // the step's output pair
    double targetGain = 0.0;     // the smoothed loudness target gain of the step
    RateCounters counters {};    // the rate counters before the step's advance
};

// The loudness measurement of the model's output: fade-in of the meter input, the BS.1770 meter
// and the readouts derived from it. It reads only what a MeterFeed carries and feeds nothing back
// into the sound, so it may run behind the model, on another thread.
class OutputMeter
{
public:
    // Empties the meter and the readouts and restarts the fade-in.
    void initialize() noexcept;

    void step (const MeterFeed& feed) noexcept;

    double startupRamp = 0.0;
    LoudnessMeterState meter;
    LoudnessReadouts readouts;
};
} // namespace tavrin
