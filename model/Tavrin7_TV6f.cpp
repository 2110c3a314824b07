#include "Tavrin7_TV6f.h"

#include <cstddef>

namespace tavrin
{
void Tavrin7_TV6f::initialize() noexcept
{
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
    Stereo x = inputConditioning.process (in.conditioningInput);
    x = frameStage.process (x);
    x = crossover.process (x);
    x = detectorPaths.process (x);
    x = bandGainComputers.process (x);
    x = bandCompensators.process (x);
    x = bassClipper.process (x);
    x = codecPreparation.process (x);
    x = outputLimiter.process (x);
    x = sideChainAnalysis.process (x);
    out.output = x;
}
} // namespace tavrin
