#include "BandGainComputer.h"

#include <cstddef>

namespace tavrin
{
namespace
{
constexpr double kAdaptationFloor = 0.00000316;    // lower limit of A_k - B_k
constexpr double kAdaptationWeight = 0.92;         // weight of B_k in M
constexpr double kFirstFollowerRiseRate = 0.000015; // about 1.4 s
constexpr double kFirstFollowerRelease = 0.00001;   // release target, a fraction of the input
constexpr double kFirstFollowerWeight = 0.891251;   // F1 in T (-1 dB)
constexpr double kSecondFollowerRate = 0.00004167;  // 0.5 s, both directions
constexpr double kSecondFollowerThreshold = 0.0001;
constexpr double kSecondFollowerTargetThreshold = 0.000101;
constexpr double kSecondFollowerWeight = 0.68;      // F2 in the level
constexpr double kDriveFeedbackWeight = 0.0625;

// 250 Hz bilinear low-pass on the level.
constexpr OnePoleCoefficients kLevelSmoother250Hz { 0.016100455534600336, 0.9677990889307994 };
} // namespace

void BandGainComputer::initialize() noexcept
{
    for (auto& f : f1)
        f.reset();
    f2 = {};
}

void BandGainComputer::process (const BandGainConfig& config, const Stereo& band,
                                const BandGainShared& shared, const BandGainFeedback& feedback) noexcept
{
    levelTerm = maxOf (kAdaptationWeight * feedback.adaptation,
                       clampTo (feedback.companion - feedback.adaptation, kAdaptationFloor, kInfinity));

    const SplitHoldReleaseRule firstRule { 0.1, 0.101, kFirstFollowerRiseRate, kFirstFollowerRelease,
                                           shared.fallRate };

    const double base = maxOf (1.0, config.boostScale * shared.densityBoost);
    driveFactor = clampTo ((feedback.driveFeedback * kDriveFeedbackWeight + base) * shared.drive, 0.0, kInfinity);

    for (std::size_t c = 0; c < kChannels; ++c)
    {
        const double x = maxOf (feedback.excess, feedback.channelExcess[c]) + 0.5 * levelTerm;
        const double first = f1[c].process (firstRule, clampTo (x, 0.0, kInfinity));

        // T follows the excess at once; F1 only lifts it slowly.
        const double t = maxOf (kFirstFollowerWeight * first, x);
        const double tPos = clampTo (t, 0.0, kInfinity);

        // F2 rises towards T, holds while T stays within the window above holdWindow * F2, and
        // decays towards 0 once T falls below that window.
        const double rise = clampTo (tPos - f2[c], 0.0, kInfinity);
        const double hold = clampTo (tPos - shared.holdWindow * f2[c], 0.0, kInfinity);
        const double rate = rise > kSecondFollowerThreshold
                                ? kSecondFollowerRate
                                : (hold > kSecondFollowerThreshold ? 0.0 : kSecondFollowerRate);
        const double target = rise > kSecondFollowerTargetThreshold ? tPos : 0.0;
        f2[c] += rate * (target - f2[c]);

        const double level = maxOf (kSecondFollowerWeight * f2[c], t);
        gain[c] = gainFromLevel (levelSmoother.lane[c].process (kLevelSmoother250Hz, level));
        processed[c] = band[c] * gain[c] * driveFactor;
    }

    detector = detectorHighPass.process (config.detectorHighPass, processed);
}
} // namespace tavrin
