#pragma once

#include "limiter/TransientFeedback.h"
#include "sidechain/BandAdaptation.h"
#include "sidechain/DriveFeedback.h"
#include "sidechain/SlowGainElement.h"
#include "sidechain/StereoDifferenceMeasure.h"
#include "sidechain/WeightedLevel.h"

#include "../Bands.h"
#include "../FeedbackValues.h"
#include "../ModelIO.h"
#include "../dsp/OnePole.h"
#include "../dsp/Stereo.h"
#include "../Numerics.h"

#include <array>

namespace tavrin
{
// Side-chain analysis, the last stage of the step: meters and flags, the slow gain element and
// transient feedback of the output limiter, the band adaptation and drive feedback values, and
// the held HF emphasis level of the codec preparation. Leaves the audio alone.
template <class Numerics>
class BasicSideChainAnalysis
{
public:
    struct Inputs
    {
        // Output limiter.
        Stereo limiterInput {};                    // x1, the faded pair
        Stereo limiterDivisors {};                 // D per channel
        Stereo limiterLevelInput {};               // in = Ld + Fb per channel
        Stereo limiterMaximum {};                  // M per channel
        bool limiterHoldingPeak = false;           // the moving maximum holds an earlier peak
        std::array<double, 8> slowFollowers {};    // f_1 .. f_8
        // Input conditioning.
        double startupRamp = 0.0;                  // g_s
        double detailWeightedRamp = 0.0;           // g_s * m
        // Detector paths.
        double signalPresent = 0.0;
        double gateFlag = 0.0;
        double previousOccupancy = 0.0;
        double spread = 0.0;
        std::array<double, kBands> bandRamps {};
        // Band gain computers and compensators.
        std::array<Stereo, kBands> bandGains {};
        BandAdaptation::Inputs adaptation;
        // Codec preparation.
        double hfPeakFollowerMax = 0.0;
    };

    // Resets followers and feedback state; filter and smoother states keep running.
    void initialize() noexcept;

    // Writes meters and flags into `out` and next step's values into `feedback`.
    void process (const Inputs& in, FeedbackValues& feedback, ModelOutputs& out) noexcept;

    // End of step: forms the band adaptation hold value for the next step.
    void endOfStep (const Inputs& in) noexcept;

    StereoDifferenceMeasure stereoDifference;
    WeightedLevel weightedLevel;
    SlowGainElement slowGain;
    TransientFeedback transientFeedback;
    OnePoleLowPass slowGainMeterSmoother;
    BandAdaptation bandAdaptation;
    DriveFeedback driveFeedback;
};

using SideChainAnalysis = BasicSideChainAnalysis<ExactNumerics>;
} // namespace tavrin
