#pragma once

#include "limiter/LimiterGainComputer.h"
#include "limiter/LowFrequencyClipper.h"
#include "limiter/PeakDetector.h"
#include "limiter/SlowLevelFollowers.h"

#include "../Bands.h"
#include "../Numerics.h"
#include "../FeedbackValues.h"
#include "../dsp/DelayLine.h"
#include "../dsp/Df2Section.h"
#include "../dsp/LaneSections.h"
#include "../dsp/MovingMaximum.h"
#include "../dsp/OnePole.h"
#include "../dsp/SmoothingWindows.h"
#include "../dsp/Stereo.h"

#include <array>

namespace tavrin
{
constexpr std::size_t kLevelWindowTaps = 107;
constexpr std::size_t kDivisorWindowTaps = 103;

// Smooths the moving maximum of the detector into the limiter's level.
inline constexpr std::array<double, kLevelWindowTaps> kLevelWindow = smoothing_windows::blackmanHarrisUnitSum<kLevelWindowTaps>();
// Smooths the limiter's divisor.
inline constexpr std::array<double, kDivisorWindowTaps> kDivisorWindow = smoothing_windows::blackmanHarrisUnitSum<kDivisorWindowTaps>();

// Output limiter: 19 kHz band limit and start-up fade, level normalisation by the slow gain
// element, low-frequency clipper, true-peak detector, look-ahead limiter with bell-shaped
// smoothing of level and divisor, then 0.977 x ceiling x master.
template <class Numerics>
class BasicOutputLimiter
{
public:
    static constexpr std::size_t kMovingMaximumSteps = 32;
    static constexpr std::size_t kLookAheadSamples = 138;

    struct Inputs
    {
        Stereo audio {};                          // codec preparation output
        double startupRamp = 0.0;                 // g_s
        double targetRatio = 0.0;                 // R, smoothed loudness target / ceiling
        double ceilingGain = 0.0;
        double masterGain = 0.0;
        std::array<double, kBands> bandPeaks {};  // larger channel magnitude of each band
        double noise = 0.0;                       // uniform noise value left by the previous step
    };

    // Clears delay memories, histories, the all-pass states, the followers and the
    // moving-maximum store; filters and the start-up fade keep running.
    void initialize() noexcept;

    // Reads the slow gain element and the feedback terms of the previous step from `feedback`
    // (the slow gain is floored there at 1e-7). Returns the output pair.
    Stereo process (const Inputs& in, FeedbackValues& feedback) noexcept;

    // End of step: look-ahead, alignment delay and detector history take this step's values.
    void advance() noexcept;

    // Results of the last step, read by the side-chain analysis.
    std::array<double, kSlowLevelFollowers> followerOutputs {};   // f_1 .. f_8
    Stereo faded {};            // x1: band-limited, faded, +5 dB pair
    Stereo clipped {};          // y_c: enters the look-ahead delay
    Stereo divisors {};         // D per channel
    bool holdingPeak = false;   // an earlier detector peak above the limiting onset holds the moving maximum
    double fade = 0.0;          // start-up fade G

    SlowLevelFollowers slowLevels;
    Df2Cascade<5> bandLimitIn;
    OnePoleLowPass fadeSmoother;
    LowFrequencyClipper clipper;
    Df2Cascade<5> bandLimitOut;
    BasicPeakDetector<Numerics> detector;
    std::array<MovingMaximum<kMovingMaximumSteps>, kChannels> movingMaximum;
    // The bell windows of both channels: one per lane of the policy's lane type.
    static constexpr std::size_t kWindowsPerChannelPair = kChannels / LaneOps<typename Numerics::Lane>::kWidth;
    std::array<typename Numerics::template BellWindow<kLevelWindowTaps>, kWindowsPerChannelPair> levelHistory;
    BasicLimiterGainComputer<Numerics> gainComputer;
    std::array<typename Numerics::template BellWindow<kDivisorWindowTaps>, kWindowsPerChannelPair> divisorHistory;
    DelayLine<Stereo, kLookAheadSamples> lookAhead;
};

using OutputLimiter = BasicOutputLimiter<ExactNumerics>;
} // namespace tavrin
