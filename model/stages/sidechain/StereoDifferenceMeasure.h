#pragma once

#include "../../dsp/Df2Section.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// How far the programme is from mono: the ratio of the side to the mid level above 350 Hz,
// normalised by a slow envelope and smoothed. The result w lies in [0.794328, 1.0]: the floor
// for mono programme, 1.0 once the side level approaches half the mid level. A hold value
// follows the ratio only while programme is present.
struct StereoDifferenceMeasure
{
    // x: the limiter's faded input pair. Returns w.
    double process (const Stereo& x) noexcept;

    // Envelope and hold value back to 0; the filters keep running.
    void reset() noexcept
    {
        envelope = 0.0;
        hold = 0.0;
    }

    double envelope = 0.0;   // e
    double hold = 0.0;       // H
    double ratio = 0.0;      // rho of the last step
    double factor = 1.0;     // w of the last step

    Df2Cascade<1> highPass350Hz;   // both channels
    Df2State ratioLowPass8Hz;
    Df2State ratioLowPass4Hz;
    Df2State midLowPass1Hz;
    Df2State heldLowPass4Hz;
};
} // namespace tavrin
