#include "Tavrin7_TV6f.h"

#include <cstddef>

namespace tavrin
{
namespace
{
constexpr std::size_t kBassClipperNoise = 1;   // the generator behind the bass clipper's noise term
} // namespace

void Tavrin7_TV6f::initialize() noexcept
{
    feedback = {};
    inputConditioning.initialize();
    frameStage.initialize();
    crossover.initialize();
    detectorPaths.initialize();
    bandGainComputers.initialize();
    bandCompensators.initialize();
    bassClipper.initialize();
    codecPreparation.initialize();
    outputLimiter.initialize();
    sideChainAnalysis.initialize();

    for (int i = 0; i < kNoiseGenerators; ++i)
        noise[static_cast<std::size_t> (i)].seed (Q7s_DSP_P::noiseSeeds[i]);
}

void Tavrin7_TV6f::Q7s_DSP_TavrinQ7s_DSP() noexcept
{
    const ControlInputs& controls = in.controls;
    inputConditioning.process (in.conditioningInput, controls.targetGain, controls.ceiling, controls.detail,
                               noise[kDitherNoise].value());
    frameStage.process (inputConditioning.conditioned, counters.tick1024);
    crossover.process (frameStage.output);
    detectorPaths.process ({ crossover.bands, frameStage.output, inputConditioning.startupRamp, controls.density,
                             controls.drive, controls.lows, controls.highs, controls.gateThreshold,
                             feedback.driveFeedback[1] },
                           noise[kDetectorNoise]);

    const BandGainInputs bandInputs { crossover.bands, detectorPaths.previousOccupancy, detectorPaths.densityBoost,
                                      detectorPaths.densityFraction, detectorPaths.drive };
    const double density = detectorPaths.density;

    bandGainComputers.process (bandInputs, feedback);
    const std::array<Stereo, kBands> processedBands = bandGainComputers.processedBands();
    bandCompensators.process ({ processedBands, bandGainComputers.detectorBands(), bandGainComputers.levelTerms(),
                                density, bandInputs.densityBoost, static_cast<uint32_t> (counters.sampleCounter) },
                              feedback);
    Stereo x = bassClipper.process ({ processedBands, noise[kBassClipperNoise].value() }, feedback);
    x = codecPreparation.process (x);
    x = outputLimiter.process (x);
    x = sideChainAnalysis.process (x);
    out.output = x;

    // End of step: values that earlier stages read at the next step.
    bandCompensators.storeFeedback (feedback);
    bassClipper.storeFeedback (feedback);

    // Every generator but the detector stage's own advances once per step.
    for (std::size_t i = 0; i < noise.size(); ++i)
        if (i != kDetectorNoise)
            noise[i].advance();
}
} // namespace tavrin
