/*
 * Computes the stage-4 analysis values each step from the crossover bands and the frame pair,
 * leaving the audio untouched. process derives density, boost, drive and the hold fraction from
 * the controls, takes a peak per band (band 1 after its high-pass chain), builds the gated
 * detector signal, drives the freeze gate from it, then smooths the band levels into reference,
 * occupancy and spread. The steps pass results through members, so their order matters.
 */
#include "DetectorPaths.h"

#include "../dsp/LaneSections.h"

#include <cmath>
#include <limits>

namespace tavrin
{
namespace
{
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Bilinear low-pass smoothers (unity gain at DC).
constexpr OnePoleCoefficients kBandRampSmoother { 5.235960340606603e-06, 0.9999895280793187 };   // 0.08 Hz
constexpr OnePoleCoefficients kDetectorRampSmoother { 6.544941858527898e-06, 0.9999869101162829 }; // 0.1 Hz
constexpr OnePoleCoefficients kLevelSmoother { 1.308979804564937e-05, 0.9999738204039087 };       // 0.2 Hz, also spread
constexpr OnePoleCoefficients kGateSlowSmoother { 2.1597983013842977e-05, 0.9999568040339722 };   // 0.33 Hz
constexpr OnePoleCoefficients kOccupancySmoother { 0.00013088256215979698, 0.9997382348756805 };  // 2 Hz
constexpr OnePoleCoefficients kReferenceSmoother { 0.00019631099779788275, 0.9996073780044044 };  // 3 Hz
constexpr OnePoleCoefficients kGateSmoother { 0.0013072864516988417, 0.9973854270966023 };        // 20 Hz
constexpr OnePoleCoefficients kGateFastSmoother { 0.031698896003969315, 0.9366022079920615 };     // 500 Hz

// Density, boost and drive.
constexpr double kDensityMin = 0.1, kDensityMax = 2.0;
constexpr double kBoost1p5Db = 1.1885, kBoost0p5Db = 1.0592;
constexpr double kBand2DriveWeight = 0.84;
constexpr double kDriveScale = 10.0;
constexpr double kDriveFeedbackWeight = 0.0625;
constexpr double kFractionMin = 0.316228, kFractionMax = 1.0;

// Band-1 detector chain: 2nd-order Butterworth high-pass at 100 Hz, then a 10th-order
// Chebyshev I high-pass (0.01 dB ripple, edge 50 Hz), then -0.01 dB.
constexpr std::array<Df2Coefficients, 1> kBand1HighPass100Hz {
    Df2Coefficients::butterworthHighPass (0.9907866979404268, 1.981488509144573, -0.9816582826171341),
};
constexpr std::array<Df2Coefficients, 5> kBand1HighPass50Hz {
    Df2Coefficients::butterworthHighPass (0.9996420136220541, 1.9992649313621205, -0.9993031231260958),
    Df2Coefficients::butterworthHighPass (0.9987829661832573, 1.997543164592772, -0.9975887001402575),
    Df2Coefficients::butterworthHighPass (0.9972550929617984, 1.9944771060449142, -0.9945432658022793),
    Df2Coefficients::butterworthHighPass (0.9936824505908922, 1.9873044047876438, -0.9874253975759251),
    Df2Coefficients::butterworthHighPass (0.9856460591204674, 1.9711680625919676, -0.971416173889902),
};
constexpr double kBand1ChainGain = 0.9988493699365051;

// Detector signal.
constexpr double kDetectorOpenRamp = 0.8; // the frame passes once the 0.1 Hz ramp exceeds this
constexpr OnePoleCoefficients kDetectorHighPass50Hz { 0.9967381703212959, 0.9934763406425917 };
constexpr OnePoleCoefficients kDetectorLowPass5kHz { 0.25342728698434797, 0.4931454260313042 };

// Freeze gate.
constexpr double kGateHeadroom = 5.623413251903491; // +15 dB over the threshold setting
constexpr double kGateLevelFloor = 0.00001;
constexpr double kSlowWeight = 0.707, kSlowOffset = 0.01;
constexpr double kGateFloor = 0.1;
constexpr double kSignalPresentLevel = 0.1;

// Band analysis.
constexpr double kLevelNoiseScale = 0.000316228;
constexpr double kLevelFloor = 0.0001;
constexpr double kReferenceWeight = 0.4;
constexpr double kBand4ReferenceWeight = 2.0;
constexpr double kOccupancyMin = 0.25, kOccupancyMax = 1.0;
constexpr double kSpreadWeight = 0.1;
constexpr double kSpreadMin = 0.4, kSpreadMax = 1.0;

// Band ramps.
constexpr double kRampOffset = 0.05;
constexpr double kRampMin = 0.0001, kRampMax = 1.0;

// hi if v > hi, else lo if v < lo, else v (NaN passes).
double clampTo (double v, double lo, double hi) noexcept { return v > hi ? hi : (v < lo ? lo : v); }

// The larger operand; the other one when either is NaN.
double maxOf (double a, double b) noexcept
{
    // A NaN operand never wins, so maxOf (NaN, 0.3) is 0.3.
    if (std::isnan (a))
        return b;
    if (std::isnan (b))
        return a;
    return a > b ? a : b;
}

// Larger channel magnitude of the pair.
double peakOf (const Stereo& x) noexcept { return maxOf (std::fabs (x[0]), std::fabs (x[1])); }
} // namespace

// The ramp smoothers, detector filters and gate smoothers keep their state.
void DetectorPaths::initialize() noexcept
{
    occupancy = 0.0;
    previousOccupancy = 0.0;
    spread = 0.0;
    kWeighting.initialize();
}

template <class Lane>
void DetectorPaths::process (const DetectorInputs& in, UniformNoise& bandLevelNoise) noexcept
{
    using Ops = LaneOps<Lane>;
    updateDensityAndDrive (in);

    // The loop advances by the lane width: one pass covers both channels with LanePair, two passes
    // with double.
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
    {
        const Lane above100Hz = stepLanes (band1HighPass100Hz, sectionsIn<Lane, kBand1HighPass100Hz>, c, Ops::load (&in.bands[0][c]));
        Ops::store (kBand1ChainGain * stepLanes (band1HighPass50Hz, sectionsIn<Lane, kBand1HighPass50Hz>, c, above100Hz), &band1Detector[c]);
    }
    // Only band 1 is peaked after its detector chain; bands 2 to 4 are peaked as they arrive.
    bandPeaks[0] = peakOf (band1Detector);
    for (std::size_t k = 1; k < kBandCount; ++k)
        bandPeaks[k] = peakOf (in.bands[k]);

    // The gate reads detectorSignal, and the band levels read signalPresent, so these three calls
    // must stay in this order.
    updateDetectorSignal<Lane> (in.frame);
    updateFreezeGate (in.gateThresholdGain);

    updateBandLevels<Lane> (bandLevelNoise.value());
    // The value is read before advancing, so each step uses the value the previous step left.
    bandLevelNoise.advance();

    // The smoother is fed 1.0 and climbs from its state, so the ramp starts at the 0.0001 floor
    // and levels off at 0.95. All four bands share it.
    const double ramp = clampTo (bandRampSmoother.process (kBandRampSmoother, 1.0) - kRampOffset, kRampMin, kRampMax);
    bandRamps.fill (ramp);
}

template void DetectorPaths::process<double> (const DetectorInputs&, UniformNoise&) noexcept;
template void DetectorPaths::process<LanePair> (const DetectorInputs&, UniformNoise&) noexcept;

void DetectorPaths::updateDensityAndDrive (const DetectorInputs& in) noexcept
{
    const double gs = in.startupRamp;
    // For example, a factor of 3 clamps to 2, and a start-up ramp of 0.5 gives D = 1.0.
    density = clampTo (in.densityFactor, kDensityMin, kDensityMax) * gs;

    // The lows and highs terms are clamped to exactly 1 (a NaN one is passed over by the maximum),
    // so their tone term m = max (highs, lows, 1) is always 1 and the intensity they scale by has
    // no effect.
    constexpr double toneTerm = 1.0;
    // Each threshold passed adds its own step. D = 0.7 gives 1.0592² ≈ 1.1219, and D = 0.9 gives
    // 1.1885 · 1.0592² ≈ 1.3334.
    densityBoost = (density > 0.85 ? kBoost1p5Db : 1.0) * (density > 0.6 ? kBoost0p5Db : 1.0)
                   * (density > 0.4 ? kBoost0p5Db : 1.0) * toneTerm;

    drive = kDriveScale * in.driveGain * gs;
    // The weight is never below 1. B = 1 gives 0.84, raised to 1, and B ≈ 1.3334 gives about 1.12.
    const double band2Weight = clampTo (kBand2DriveWeight * densityBoost, 1.0, kInfinity);
    // The drive is floored at 0, so a negative feedback term cannot make it negative.
    band2Drive = clampTo ((in.band2DriveFeedback * kDriveFeedbackWeight + band2Weight) * drive, 0.0, kInfinity);

    // The candidates rise with the thresholds, so the highest threshold passed wins. D = 0.5 gives
    // 0.75, and D ≤ 0.15 or NaN keeps 0.45. The clamp leaves all five values unchanged.
    double fraction = 0.45;
    fraction = maxOf (fraction, density > 0.15 ? 0.55 : 0.0);
    fraction = maxOf (fraction, density > 0.39 ? 0.75 : 0.0);
    fraction = maxOf (fraction, density > 0.69 ? 0.85 : 0.0);
    fraction = maxOf (fraction, density > 0.89 ? 0.89 : 0.0);
    densityFraction = clampTo (fraction, kFractionMin, kFractionMax);
}

template <class Lane>
void DetectorPaths::updateDetectorSignal (const Stereo& frame) noexcept
{
    using Ops = LaneOps<Lane>;
    // The frame stays zeroed until the 0.1 Hz ramp exceeds 0.8; the filters still run on the
    // zeros.
    const bool open = detectorRamp.process (kDetectorRampSmoother, 1.0) > kDetectorOpenRamp;
    const Stereo gated = open ? frame : Stereo { 0.0, 0.0 };
    Stereo x {};
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
        Ops::store (detectorHighPass50Hz.highPass (sectionsIn<Lane, kDetectorHighPass50Hz>, c, Ops::load (&gated[c])), &x[c]);
    // The weighting stage sits between the 50 Hz high-pass and the 5 kHz low-pass. Its state,
    // kWeighting, is the only part of this path that initialize resets.
    x = Q7s_DSP_WeightingFilter1 (kWeighting, x);
    for (std::size_t c = 0; c < kChannels; c += Ops::kWidth)
        Ops::store (detectorLowPass5kHz.lowPass (sectionsIn<Lane, kDetectorLowPass5kHz>, c, Ops::load (&x[c])), &detectorSignal[c]);
}

void DetectorPaths::updateFreezeGate (double gateThresholdGain) noexcept
{
    // This sums both channel magnitudes and scales them by the headroom and threshold. With a
    // threshold gain of 1, magnitudes of 0.3 and 0.26 give 0.56 / 5.623 ≈ 0.0996.
    const double level = (std::fabs (detectorSignal[0]) + std::fabs (detectorSignal[1])) / (kGateHeadroom * gateThresholdGain);
    const double e = clampTo (level, kGateLevelFloor, kInfinity);
    const double slow = gateSlow.process (kGateSlowSmoother, e);
    const double fast = gateFast.process (kGateFastSmoother, e);
    // The threshold is at least 0.1. A slow level of 0.5 gives 0.707 · 0.5 − 0.01 = 0.3435, so the
    // gate flag is set while the fast level exceeds 0.3435.
    const double threshold = maxOf (clampTo (kSlowWeight * slow - kSlowOffset, kGateLevelFloor, kInfinity), kGateFloor);
    gateFlag = threshold < fast ? 1.0 : 0.0;
    gate = gateSmoother.process (kGateSmoother, gateFlag);
    // This uses the fixed level 0.1 and is independent of the slow level.
    signalPresent = kSignalPresentLevel < fast ? 1.0 : 0.0;
}

template <class Lane>
void DetectorPaths::updateBandLevels (double noiseValue) noexcept
{
    using Ops = LaneOps<Lane>;
    // Noise of at most ±0.000316228 is added to each peak before the magnitude is taken. A silent
    // band therefore reads up to that amount, but never less than the 0.0001 floor.
    const Lane n = Ops::broadcast (kLevelNoiseScale * noiseValue);
    // kBandCount is 4, so both lane widths cover the bands in whole passes.
    for (std::size_t k = 0; k < kBandCount; k += Ops::kWidth)
    {
        // At least the floor (a NaN passes), as clampTo (v, floor, +inf).
        const Lane level = greaterLane (Ops::broadcast (kLevelFloor), Ops::abs (Ops::load (&bandPeaks[k]) + n));
        Ops::store (levelSmoothers.lowPass (sectionsIn<Lane, kLevelSmoother>, k, level), &bandLevels[k]);
    }
    double loudest = bandLevels[0];
    for (std::size_t k = 1; k < kBandCount; ++k)
        loudest = maxOf (loudest, bandLevels[k]);

    // In steady state the reference settles at 0.4 of the loudest smoothed level.
    reference = referenceSmoother.process (kReferenceSmoother, kReferenceWeight * loudest);

    const auto& L = bandLevels;
    // Each band above the reference adds 0.25, with band 4 doubled before its test. With levels 1,
    // 0.3, 0.2 and 0.15 against a reference of 0.4, only band 1 passes (2 · 0.15 = 0.3), giving
    // 0.25.
    const double count = 0.25 * ((reference < L[0] ? 1.0 : 0.0) + (reference < L[1] ? 1.0 : 0.0)
                                 + (reference < L[2] ? 1.0 : 0.0) + (reference < kBand4ReferenceWeight * L[3] ? 1.0 : 0.0));
    // This is saved before the update, so readers of previousOccupancy see the previous step's
    // value.
    previousOccupancy = occupancy;
    // A count of 0 is raised to 0.25 before smoothing.
    occupancy = occupancySmoother.process (kOccupancySmoother, clampTo (count, kOccupancyMin, kOccupancyMax));

    double s = spread;
    if (signalPresent > 0.5)
        s = clampTo (kSpreadWeight * loudest * (1.0 / L[0] + 1.0 / L[1] + 1.0 / L[2] + 1.0 / L[3]), kSpreadMin, kSpreadMax);
    // With no signal present, the smoother is fed its own last output, which holds the spread.
    spread = spreadSmoother.process (kLevelSmoother, s);
}
} // namespace tavrin
