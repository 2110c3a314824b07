#pragma once

#include "../dsp/Df2Section.h"
#include "../dsp/KWeightingFilter.h"
#include "../dsp/LaneSections.h"
#include "../dsp/NoiseGenerator.h"
#include "../dsp/OnePole.h"
#include "../dsp/Stereo.h"

#include <array>
#include <cstddef>

namespace tavrin
{
// What stage 4 reads in one step.
struct DetectorInputs
{
    std::array<Stereo, 4> bands {};    // crossover bands 1 to 4, polarity applied
    Stereo frame {};                   // frame-stage output pair
    double startupRamp = 0.0;          // g_s of the input conditioning
    double densityFactor = 0.0;        // control inputs
    double driveGain = 0.0;
    double lowsGain = 0.0;
    double highsGain = 0.0;
    double gateThresholdGain = 0.0;
    double band2DriveFeedback = 0.0;   // D_2 of the previous step
};

// Stage 4: density and drive constants, the freeze gate on the K-weighted detector signal, the
// slow band levels with the reference, occupancy and spread values, and the band start-up ramps.
// The audio is not changed.
class DetectorPaths
{
public:
    static constexpr std::size_t kBandCount = 4;

    // Resets the stored occupancy, the spread value and the K-weighting filter. Ramps, detector
    // filters and level smoothers keep running.
    void initialize() noexcept;

    // bandLevelNoise: this stage's noise generator; its current value is used, then it advances.
    // Lane: double steps channels and bands one at a time, LanePair two at once (same bits).
    template <class Lane = double>
    void process (const DetectorInputs& in, UniformNoise& bandLevelNoise) noexcept;

    // Results of the last step.
    double density = 0.0;            // D = clamp(density factor, [0.1, 2]) * g_s
    double densityBoost = 1.0;       // B: +0.5, +0.5 and +1.5 dB steps above D = 0.4, 0.6, 0.85
    double densityFraction = 0.0;    // F in [0.316228, 1], the hold window of the band followers
    double drive = 0.0;              // W = 10 * drive gain * g_s
    double band2Drive = 0.0;         // drive amount of band 2, (D_2 * 0.0625 + c_2) * W
    double occupancy = 0.0;          // O computed at this step
    double previousOccupancy = 0.0;  // O as stored at the previous step (read by stages 5 and 10)
    Stereo band1Detector {};         // band 1 through its 100 Hz + 50 Hz high-pass chain
    Stereo detectorSignal {};        // gated, 50 Hz high-passed, K-weighted, 5 kHz low-passed frame
    double gateFlag = 0.0;           // raw freeze-gate flag: 1 while programme is above the gate
    double gate = 0.0;               // G: the gate flag through the 20 Hz smoother
    double signalPresent = 0.0;      // 1 while the fast detector level exceeds 0.1
    std::array<double, kBandCount> bandPeaks {};   // peak_k: larger channel magnitude per band
    std::array<double, kBandCount> bandLevels {};  // L_k: 0.2 Hz-smoothed band levels
    double reference = 0.0;          // R: 3 Hz-smoothed 0.4 * max(L_k)
    double spread = 0.0;             // Sp in [0.4, 1]; held while no signal is present
    std::array<double, kBandCount> bandRamps {};   // r_k: band start-up ramps, 0.0001 to 0.95

private:
    void updateDensityAndDrive (const DetectorInputs& in) noexcept;
    template <class Lane>
    void updateDetectorSignal (const Stereo& frame) noexcept;
    void updateFreezeGate (double gateThresholdGain) noexcept;
    template <class Lane>
    void updateBandLevels (double noiseValue) noexcept;

    // Band-1 detector chain.
    Df2Cascade<1> band1HighPass100Hz;
    Df2Cascade<5> band1HighPass50Hz;

    // Start-up smoothers.
    OnePoleLowPass detectorRamp;
    OnePoleLowPass bandRampSmoother;

    // Detector signal.
    OnePoleLanes<> detectorHighPass50Hz;
    WeightingFilterState kWeighting;
    OnePoleLanes<> detectorLowPass5kHz;

    // Freeze gate.
    OnePoleLowPass gateSlow;
    OnePoleLowPass gateFast;
    OnePoleLowPass gateSmoother;

    // Band analysis.
    OnePoleLanes<kBandCount> levelSmoothers;
    OnePoleLowPass referenceSmoother;
    OnePoleLowPass occupancySmoother;
    OnePoleLowPass spreadSmoother;
};
} // namespace tavrin
