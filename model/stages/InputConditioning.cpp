/*
 * Runs each stereo step through per-sample control smoothing, then three filters in a fixed order.
 * process() wraps one step in a call of the templated run() with a count of one, then copies that
 * step's ramps into its result fields. processBlock() hands n steps straight to run(). For each
 * step, run() first smooths the start-up ramp and the target ratio and adds dither. It then runs
 * the 25 Hz high-pass over the block, applies the shelf only where the detail-weighted ramp
 * exceeds 0.1, and runs the 18.5 kHz low-pass over the block.
 */
#include "InputConditioning.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace tavrin
{
namespace
{
// 1 Hz bilinear low-pass (time constant 0.159 s) behind the start-up ramp and the target ratio.
constexpr OnePoleCoefficients kSmoother1Hz { 6.544556364111284e-05, 0.9998691088727178 };

constexpr double kRampFloor = 0.000316228; // -70 dB
constexpr double kRampTarget = 1.0;

constexpr double kDitherScale = 0.1 * 0.00001; // peak 1e-6

// 4th-order Butterworth high-pass at 25 Hz: high-Q pole pair, then the low-Q pair.
constexpr std::array<Df2Coefficients, 2> kHighPass25Hz {
    Df2Coefficients::butterworthHighPass (0.998746566040561, 1.997487784180136, -0.9974984799821083),
    Df2Coefficients::butterworthHighPass (0.9969830607607734, 1.9939607830634483, -0.9939714599796451),
};

// Flat shelf (0 dB): high-shelf formulas at 35 Hz, slope 1.65.
constexpr double kShelfGainDb = 0.0;
constexpr double kShelfSlope = 1.65;
constexpr double kShelfCornerHz = 35.0;
constexpr int kShelfType = 0;

// The shelf is used once g_s * m exceeds this.
constexpr double kShelfEnableLevel = 0.1;
constexpr double kDetailThreshold = 0.5;
constexpr double kDetailHigh = 0.5;
constexpr double kDetailLow = 0.2;

// 10th-order elliptic low-pass: ripple 0 to -0.15 dB up to 18.5 kHz, -48 dB at 19 kHz.
constexpr std::array<Df2Coefficients, 5> kLowPass18k5Hz {
    Df2Coefficients::elliptic (1.0866921493581536, -1.4123845374204467, -0.9188822784347058, 1.6546594281967386),
    Df2Coefficients::elliptic (1.3595218336520551, -1.2204753796257357, -0.7998596636306058, 1.7351419839055646),
    Df2Coefficients::elliptic (2.0317132353279104, -0.7819057368539563, -0.5363107685438552, 1.8627423421402398),
    Df2Coefficients::elliptic (5.94711213562006, -0.060962876363912344, -0.10556372439661091, 1.9808206224859757),
    Df2Coefficients::elliptic (0.006846270612524199, -1.4940507970687333, -0.9780379807615335, 1.6196477659218813),
};

double clampTo (double v, double lo, double hi) noexcept { return v > hi ? hi : (v < lo ? lo : v); }
} // namespace

void InputConditioning::initialize() noexcept
{
    // The shelf is designed at 0 dB gain.
    shelf.initialize (kShelfGainDb, kShelfSlope, kShelfCornerHz, kShelfType);
}

void InputConditioning::process (const Stereo& input, double targetGain, double ceilingGain, double detailFactor,
                                 double ditherNoise) noexcept
{
    conditioned = input;
    const Controls controls { targetGain, ceilingGain, detailFactor, ditherNoise };
    Ramps ramps;
    // The integral_constant gives a compile-time count of one, so single steps use the same run()
    // body as whole blocks.
    run (&conditioned, &controls, &ramps, std::integral_constant<int, 1> {});
    startupRamp = ramps.startupRamp;
    detailWeightedRamp = ramps.detailWeightedRamp;
    targetRatio = ramps.targetRatio;
}

void InputConditioning::processBlock (Stereo* x, const Controls* controls, Ramps* ramps, int n) noexcept
{
    run (x, controls, ramps, n);
}

template <class Count>
void InputConditioning::run (Stereo* x, const Controls* controls, Ramps* ramps, Count n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const Controls& c = controls[i];
        Ramps& r = ramps[i];
        // The smoother's input is always 1.0, because kRampTarget is clamped into the floor to 1
        // range. Its output is held between the floor and 1, so an early output of 6.5e-5 is
        // raised to 0.000316228.
        const double ramp = clampTo (rampSmoother.process (kSmoother1Hz, clampTo (kRampTarget, kRampFloor, 1.0)), kRampFloor, 1.0);
        r.startupRamp = ramp * 1.0;
        r.targetRatio = ratioSmoother.process (kSmoother1Hz, c.targetGain / c.ceilingGain);
        // The test is strict. With g_s = 1, a detail factor of 0.6 gives 0.5, while a factor of
        // exactly 0.5 gives 0.2.
        r.detailWeightedRamp = r.startupRamp * (c.detailFactor > kDetailThreshold ? kDetailHigh : kDetailLow);

        // With ditherNoise between -1 and 1, the dither is at most ±1e-6, and the same value is
        // added to both channels.
        const double dither = kDitherScale * c.ditherNoise;
        x[i] = { x[i][0] + dither, x[i][1] + dither };
    }

    highPass25Hz.processBlock (kHighPass25Hz, x, n);
    for (int i = 0; i < n; ++i)
    {
        // The shelf runs on every step so that its state follows the signal, but its output
        // replaces the pair only when enabled. With m = 0.2 that needs g_s above 0.5, and with m =
        // 0.5 it needs g_s above 0.2.
        const Stereo shelved = shelf.process (x[i], kShelfGainDb, kShelfSlope, kShelfCornerHz);
        if (ramps[i].detailWeightedRamp > kShelfEnableLevel)
            x[i] = shelved;
    }
    lowPass18k5Hz.processBlock (kLowPass18k5Hz, x, n);
}
} // namespace tavrin
