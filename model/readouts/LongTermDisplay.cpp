/*
 * Turns the long-term RMS into a display amplitude, once per step. A change in the tracked target
 * gain sets an activity value that then decays. While activity is above 0.1, the exponential mean
 * of longRms squared runs with 1e-6 instead of 0.99999882. The output is the larger of the mean's
 * root and 0.85 of the envelope's last output, and the envelope then follows that root.
 */
#include "LongTermDisplay.h"

#include "../dsp/NanSafe.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr OnePoleCoefficients kSlowRamp { 0.000019634568563607228, 0.9999607308628727 };
constexpr double kRampReady = 0.1;

constexpr double kFastFollowRate = 0.00004167;
constexpr double kSlowFollowRate = 0.000006876;
constexpr double kFollowThreshold = 0.1;
constexpr double kFollowFloorFraction = 0.0001;

constexpr double kChangedActivity = 1.0;
constexpr double kSteadyActivity = 0.0005;
constexpr double kActivityFloor = 1e-15;
constexpr double kActivityJumpKnee = 0.000316;
constexpr double kActivityJump = 0.3;
constexpr double kActivityRiseThreshold = 0.1;
constexpr double kActivityDecayRate = 0.00001042;
constexpr double kActiveThreshold = 0.1;

constexpr double kForgetWhileActive = 0.000001;
constexpr double kForgetWhileSteady = 0.99999882;

constexpr double kEnvelopeHoldFactor = 0.85;

HoldReleaseRule followRule (double rate) noexcept
{
    const double k = clampTo (rate, 0.0, 1.0);
    return { kFollowThreshold, k, kFollowFloorFraction, k };
}
} // namespace

void LongTermDisplay::initialize() noexcept
{
    targetTracker.y = 0.0;
    previousTracker = 0.0;
    activity = 0.0;
    ewmaMean.reset();
    displayEnvelope.y = 0.0;
}

double LongTermDisplay::process (double smoothedTargetGain, double longRms) noexcept
{
    const double ramp = slowRamp.process (kSlowRamp, 1.0);

    const double trackerRate = ramp > kRampReady ? kFastFollowRate : kSlowFollowRate;
    const double t = targetTracker.process (followRule (trackerRate), maxOf (smoothedTargetGain, 0.0));

    const double z = maxOf (t != previousTracker ? kChangedActivity : kSteadyActivity, kActivityFloor);
    const double e = z - activity;
    // Only a tracker change can make e exceed 0.3; v is then e and activity becomes exactly 1.
    // Otherwise v = -activity and activity shrinks by 1.042e-5 of itself per step, falling from 1
    // to 0.1 in about 221,000 steps. A change while activity is still above 0.7 does not restart
    // it.
    const double v = maxOf (e, kActivityJumpKnee) > kActivityJump ? e : -activity;
    if (v > kActivityRiseThreshold)
        activity = activity + clampTo (1.0, 0.0, 1.0) * v;
    else
        activity = activity + clampTo (kActivityDecayRate, 0.0, 0.8) * v;

    const bool active = activity > kActiveThreshold;
    const double q = std::sqrt (ewmaMean.process (active ? kForgetWhileActive : kForgetWhileSteady,
                                                  longRms * longRms));

    const double p = kEnvelopeHoldFactor * displayEnvelope.y;
    // A NaN mean leaves the decayed envelope share as the output.
    const double y = std::isnan (q) ? p : maxOf (p, q);

    displayEnvelope.process (followRule (active ? kFastFollowRate : kSlowFollowRate), maxOf (q, 0.0));
    previousTracker = t;
    return y;
}
} // namespace tavrin
