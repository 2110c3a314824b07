#pragma once

#include "FeedbackValues.h"
#include "ModelIO.h"
#include "Numerics.h"
#include "OutputMeter.h"
#include "Q7s_DSP_P.h"
#include "dsp/NoiseGenerator.h"
#include "dsp/OnePole.h"
#include "stages/BandCompensators.h"
#include "stages/BandGainComputers.h"
#include "stages/BassClipper.h"
#include "stages/CodecPreparation.h"
#include "stages/DetectorPaths.h"
#include "stages/FourBandCrossover.h"
#include "stages/FrameStage.h"
#include "stages/InputConditioning.h"
#include "stages/OutputLimiter.h"
#include "stages/SideChainAnalysis.h"

#include <array>
#include <cstddef>

namespace tavrin
{
constexpr int kNoiseGenerators = 5;

// Roles in the `noise` array. The detector stage advances its own generator; the others advance
// once at the end of each step.
constexpr std::size_t kDitherNoise = 0;    // dither of the input conditioning
constexpr std::size_t kDetectorNoise = 4;  // band-level noise term of the detector stage

// What the processor exchanges with the model whichever numeric policy it runs: the parameter
// record, the inputs and outputs of a step and the rate counters.
struct ModelRecord
{
    Q7s_DSP_P P;
    ModelInputs in;
    ModelOutputs out;
    RateCounters counters;
};

// The signal model: a fixed-rate (48 kHz) stereo chain stepped one sample at a time.
// Large (mostly delay memory): allocate it on the heap, once. Tavrin7_TV6f is the reference
// (exact) model; FastTavrin7_TV6f the same chain with the fast numeric policy.
template <class Numerics>
class BasicTavrin7_TV6f : public ModelRecord
{
public:
    // Resets memories, frame buffers, noise generators and embedded filter designs. Filter and
    // smoother states and the rate counters keep running.
    void initialize() noexcept;

    // One step: consumes `in`, produces `out`, advances every stage by one sample.
    void Q7s_DSP_TavrinQ7s_DSP() noexcept;

    // The same steps run as a block: the feed-forward front (input conditioning, frame stage and
    // crossover), which reads nothing from later stages, over the whole block first, then the rest
    // of each step in turn. Same results as a step at a time.
    static_assert (kBlockSteps <= BasicFourBandCrossover<Numerics>::kMaxBlock);
    struct FrontBlock
    {
        std::array<ControlInputs, kBlockSteps> controls {};   // filled by the caller
        std::array<Stereo, kBlockSteps> signal {};            // the inputs, then the frame stage's outputs
        std::array<InputConditioning::Ramps, kBlockSteps> ramps {};
        std::array<std::array<Stereo, kBands>, kBlockSteps> bands {};
    };
    // The front over n <= kBlockSteps steps, from the rate counters of the first.
    void runFrontBlock (FrontBlock& block, int n) noexcept;
    // The rest of step i of a block whose front has run: consumes block.controls[i].
    void runRestOfStep (const FrontBlock& block, int i) noexcept;

    FrontBlock frontBlock;   // scratch of the block runner

    FeedbackValues feedback;
    std::array<UniformNoise, kNoiseGenerators> noise {};

    // Root-step state: smooths the loudness target gain; initialize() leaves it running.
    OnePoleLowPass targetSmoother;

    // Root-step loudness measurement of the output (stepped by the root step, not by the core step).
    OutputMeter outputMeter;

    // Stages, in processing order.
    InputConditioning inputConditioning;
    FrameStage frameStage;
    BasicFourBandCrossover<Numerics> crossover;
    DetectorPaths detectorPaths;
    BasicBandGainComputers<Numerics> bandGainComputers;
    BasicBandCompensators<Numerics> bandCompensators;
    BassClipper bassClipper;
    CodecPreparation codecPreparation;
    BasicOutputLimiter<Numerics> outputLimiter;
    BasicSideChainAnalysis<Numerics> sideChainAnalysis;

private:
    void stepFront() noexcept;
    void stepRest() noexcept;
};

using Tavrin7_TV6f = BasicTavrin7_TV6f<ExactNumerics>;
using FastTavrin7_TV6f = BasicTavrin7_TV6f<FastNumerics>;
} // namespace tavrin
