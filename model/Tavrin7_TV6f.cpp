/*
 * Steps the signal chain one sample at a time. The front (input conditioning with dither, frame
 * stage, crossover) reads nothing from later stages. The rest (detectors, band gains,
 * compensators, bass clipper, codec preparation, limiter, side-chain analysis) exchanges values
 * through FeedbackValues, which later stages write for earlier ones to read at the next step. The
 * block path splits a step at that seam: it runs the front over the whole block, then restores
 * each step's front results before running the rest.
 */
#include "Tavrin7_TV6f.h"
#include "NumericsInstance.h"

#include <cstddef>

namespace tavrin
{
namespace
{
constexpr std::size_t kBassClipperNoise = 1;   // the generator behind the bass clipper's noise term
constexpr std::size_t kCodecNoise = 2;         // the HF emphasis detector's noise term
constexpr std::size_t kLimiterNoise = 3;       // the output limiter detector's noise term

// What the side-chain analysis reads from the stages before it.
template <class Numerics>
typename BasicSideChainAnalysis<Numerics>::Inputs sideChainInputs (const BasicTavrin7_TV6f<Numerics>& m) noexcept
{
    // This is called after the limiter has run in the same step, so the limiter fields it copies
    // are this step's values.
    typename BasicSideChainAnalysis<Numerics>::Inputs s;
    const auto& limiter = m.outputLimiter;
    s.limiterInput = limiter.faded;
    s.limiterDivisors = limiter.divisors;
    s.limiterLevelInput = limiter.gainComputer.input;
    s.limiterMaximum = limiter.gainComputer.maximum;
    s.limiterHoldingPeak = limiter.holdingPeak;
    s.slowFollowers = limiter.followerOutputs;

    s.startupRamp = m.inputConditioning.startupRamp;
    s.detailWeightedRamp = m.inputConditioning.detailWeightedRamp;

    const DetectorPaths& detector = m.detectorPaths;
    s.signalPresent = detector.signalPresent;
    s.gateFlag = detector.gateFlag;
    s.previousOccupancy = detector.previousOccupancy;
    s.spread = detector.spread;
    s.bandRamps = detector.bandRamps;

    s.adaptation.occupancy = detector.previousOccupancy;
    s.adaptation.gateFlag = detector.gateFlag;
    for (std::size_t k = 0; k < kBands; ++k)
    {
        s.bandGains[k] = m.bandGainComputers.gain (k);
        const auto& compensator = m.bandCompensators.band (k);
        s.adaptation.overshootDb[k] = compensator.overshootDb;
        s.adaptation.slowValue[k] = compensator.slow;
        s.adaptation.flagValue[k] = compensator.flag;
    }

    s.hfPeakFollowerMax = m.codecPreparation.hfSmoothing.peakFollowerMax;
    return s;
}
} // namespace

template <class Numerics>
void BasicTavrin7_TV6f<Numerics>::initialize() noexcept
{
    // Resetting feedback restores its defaults, including a slow limiter gain of 1, before any
    // stage reinitialises.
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

    outputMeter.initialize();
}

template <class Numerics>
void BasicTavrin7_TV6f<Numerics>::Q7s_DSP_TavrinQ7s_DSP() noexcept
{
    stepFront();
    stepRest();
}

template <class Numerics>
void BasicTavrin7_TV6f<Numerics>::stepFront() noexcept
{
    const ControlInputs& controls = in.controls;
    inputConditioning.process (in.conditioningInput, controls.targetGain, controls.ceiling, controls.detail,
                               noise[kDitherNoise].value());
    // The dither value is read before the generator advances; runFrontBlock follows the same
    // order, so both paths draw the same sequence.
    noise[kDitherNoise].advance();
    frameStage.process (inputConditioning.conditioned, counters.tick1024);
    crossover.process (frameStage.output);
}

template <class Numerics>
void BasicTavrin7_TV6f<Numerics>::runFrontBlock (FrontBlock& b, int n) noexcept
{
    std::array<InputConditioning::Controls, kBlockSteps> conditioningControls {};
    for (int i = 0; i < n; ++i)
    {
        const ControlInputs& c = b.controls[(std::size_t) i];
        conditioningControls[(std::size_t) i] = { c.targetGain, c.ceiling, c.detail, noise[kDitherNoise].value() };
        noise[kDitherNoise].advance();
    }
    inputConditioning.processBlock (b.signal.data(), conditioningControls.data(), b.ramps.data(), n);
    // processBlock leaves the conditioned signal in b.signal, so conditioned takes the last step's
    // value, as a step-by-step run would leave it.
    inputConditioning.conditioned = b.signal[(std::size_t) n - 1];

    // This is a local copy advanced per step, so each step of the block sees its own tick1024
    // while the real counters move only in endStep.
    RateCounters ticks = counters;
    for (int i = 0; i < n; ++i)
    {
        Stereo& x = b.signal[(std::size_t) i];
        frameStage.process (x, ticks.tick1024);
        x = frameStage.output;
        ticks.advance();
    }
    // A single call fills the bands of all n steps; the static_assert on kMaxBlock guarantees a
    // full block fits.
    crossover.processBlock (b.signal.data(), n, b.bands.data());
}

template <class Numerics>
void BasicTavrin7_TV6f<Numerics>::runRestOfStep (const FrontBlock& b, int i) noexcept
{
    const auto k = static_cast<std::size_t> (i);
    in.controls = b.controls[k];
    const InputConditioning::Ramps& r = b.ramps[k];
    // Restores the front's per-step results into the fields that stepRest and sideChainInputs
    // read.
    inputConditioning.startupRamp = r.startupRamp;
    inputConditioning.detailWeightedRamp = r.detailWeightedRamp;
    inputConditioning.targetRatio = r.targetRatio;
    frameStage.output = b.signal[k];
    crossover.bands = b.bands[k];
    stepRest();
}

template <class Numerics>
void BasicTavrin7_TV6f<Numerics>::stepRest() noexcept
{
    const ControlInputs& controls = in.controls;
    // Index 1 is band 2's drive feedback, written during the previous step.
    detectorPaths.template process<typename Numerics::Lane> ({ crossover.bands, frameStage.output, inputConditioning.startupRamp, controls.density,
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
    Stereo x = bassClipper.template process<typename Numerics::Lane> ({ processedBands, noise[kBassClipperNoise].value() }, feedback);
    x = codecPreparation.template process<Numerics> ({ x, controls.codec, noise[kCodecNoise].value(), feedback.hfLevelHold });
    out.output = outputLimiter.process ({ x, inputConditioning.startupRamp, inputConditioning.targetRatio, controls.ceiling,
                                          controls.master, detectorPaths.bandPeaks, noise[kLimiterNoise].value() },
                                        feedback);
    // This one snapshot feeds both the analysis and endOfStep, so both see the same pre-analysis
    // values.
    const auto sideChain = sideChainInputs (*this);
    sideChainAnalysis.process (sideChain, feedback, out);

    // End of step: values that earlier stages read at the next step.
    bandCompensators.storeFeedback (feedback);
    bassClipper.storeFeedback (feedback);
    sideChainAnalysis.endOfStep (sideChain);
    outputLimiter.advance();

    // Every generator but the detector stage's own advances once per step (the dither generator
    // with the front).
    for (std::size_t i = 0; i < noise.size(); ++i)
        if (i != kDetectorNoise && i != kDitherNoise)
            noise[i].advance();
}

template class BasicTavrin7_TV6f<TAVRIN_NUMERICS>;
} // namespace tavrin
