#pragma once

#include "../../dsp/Df2Section.h"
#include "../../dsp/KWeightingFilter.h"
#include "../../dsp/OnePole.h"
#include "../../dsp/PeakingFilter.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// The loudness-weighted view of the limiter's input that drives its slow gain element: high-
// passed, K-weighted, tilted against its 60 Hz smoothing and lifted by 0.3 dB around 3 kHz.
struct WeightedLevel
{
    void initialize() noexcept;

    // x: the limiter's faded input pair; startupRamp: g_s. Returns the equalised tilt eq.
    Stereo process (const Stereo& x, double startupRamp) noexcept;

    Stereo weighted {};           // K of this step
    Stereo previousWeighted {};   // K of the previous step

    Df2Cascade<1> highPass;
    WeightingFilterState kWeighting;
    StereoOnePoleLowPass smoother60Hz;
    PeakingEqState presenceLift;
};
} // namespace tavrin
