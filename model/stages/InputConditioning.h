#pragma once

#include "../dsp/Df2Section.h"
#include "../dsp/OnePole.h"
#include "../dsp/ShelvingFilter.h"
#include "../dsp/Stereo.h"

namespace tavrin
{
// Stage 1: start-up ramp and loudness-target ratio, dither, 25 Hz high-pass, flat shelf and the
// 18.5 kHz elliptic low-pass.
class InputConditioning
{
public:
    // Re-designs the shelf and clears its states. The ramp, ratio and filter states keep running,
    // so a re-initialisation does not fade in again.
    void initialize() noexcept;

    // input: the copy of the input pair written for this stage; ditherNoise: current value of the
    // dither generator (-1 ... 1).
    void process (const Stereo& input, double targetGain, double ceilingGain, double detailFactor,
                  double ditherNoise) noexcept;

    // What one step takes besides its input pair, and the step's results besides the pair.
    struct Controls
    {
        double targetGain, ceilingGain, detailFactor, ditherNoise;
    };
    struct Ramps
    {
        double startupRamp, detailWeightedRamp, targetRatio;
    };

    // n steps at once, each filter over the whole block in turn: x holds the input pairs and
    // receives the conditioned ones. Same results as n calls of process().
    void processBlock (Stereo* x, const Controls* controls, Ramps* ramps, int n) noexcept;

    // Results of the last step.
    double startupRamp = 0.0;         // g_s: rises from 0.000316228 to 1 after construction (1 Hz)
    double detailWeightedRamp = 0.0;  // g_s * m, m = 0.5 when the detail factor exceeds 0.5, else 0.2
    double targetRatio = 0.0;         // 1 Hz-smoothed loudness target gain / ceiling gain
    Stereo conditioned {};            // dithered, high-passed, shelved, 18.5 kHz low-passed pair

private:
    template <class Count>
    void run (Stereo* x, const Controls* controls, Ramps* ramps, Count n) noexcept;

    OnePoleLowPass rampSmoother;
    OnePoleLowPass ratioSmoother;
    Df2Cascade<2> highPass25Hz;
    ShelvingFilter shelf;
    Df2Cascade<5> lowPass18k5Hz;
};
} // namespace tavrin
