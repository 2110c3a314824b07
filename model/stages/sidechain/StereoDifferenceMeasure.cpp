/*
 * Measures how far the stereo pair is from mono. It high-passes the pair and follows its larger
 * channel magnitude with a slow envelope. It divides both channels by half that envelope and turns
 * the clamped side-to-mid ratio into a smoothed factor. Two low-passes smooth the ratio. A hold
 * value follows the ratio only while the smoothed mid level shows programme, and the larger of the
 * two paths, clamped, becomes the factor. The filter states persist across calls; only the
 * envelope and hold are cleared by reset().
 */
#include "StereoDifferenceMeasure.h"

#include "../../dsp/NanSafe.h"
#include "../../dsp/StereoMath.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr std::array<Df2Coefficients, 1> kHighPass350Hz {
    Df2Coefficients::butterworthHighPass (0.9681229787301855, 1.9352295547066953, -0.9372623602140466)
};

constexpr double kEnvelopeInputGain = 5.0;
constexpr double kEnvelopeFloor = 0.05;
constexpr double kEnvelopeRiseRate = 0.01 * 1.0;
constexpr double kEnvelopeFallRate = 0.000005 * 1.0;
constexpr double kEnvelopeHoldShare = 0.25 * 1.0;

constexpr double kLevelFloor = 0.001;
constexpr double kRatioGain = 1.99526;
constexpr double kMinRatio = 0.707;
constexpr double kMaxRatio = 1.2;

constexpr auto kLowPass8Hz = Df2Coefficients::butterworthLowPass (2.7395279609073424e-07, 1.9985190392909893, -0.9985201351021736);
constexpr auto kLowPass4Hz = Df2Coefficients::butterworthLowPass (6.851355141325679e-08, 1.9992595195441227, -0.9992597935983283);
constexpr auto kLowPass1Hz = Df2Coefficients::butterworthLowPass (4.2832859984208745e-09, 1.9998148798781052, -0.9998148970112494);

constexpr double kPresenceLevel = 0.1 * 1.0;
constexpr double kHoldRate = clampTo (0.0000417 * 1.0, 0.0, 1.0);

constexpr double kMinFactor = 0.794328;
constexpr double kMaxFactor = 1.0;
} // namespace

double StereoDifferenceMeasure::process (const Stereo& x) noexcept
{
    const Stereo h = highPass350Hz.process (kHighPass350Hz, x);

    // The floor keeps the level positive. On the first call the envelope rises from 0 to at least
    // 0.01 * 0.05, so the division below never meets a zero envelope.
    const double level = clampTo (kEnvelopeInputGain * largerMagnitude (h), kEnvelopeFloor, kInfinity);
    // Between a quarter of the envelope and the envelope itself the rate is 0 and the envelope
    // holds. For example, with envelope 0.4, a level of 0.2 leaves it at 0.4, while a level of
    // 0.08 (below 0.1) lets it fall at the slow rate.
    const double rate = (envelope < level ? kEnvelopeRiseRate : 0.0) + (level < kEnvelopeHoldShare * envelope ? kEnvelopeFallRate : 0.0);
    envelope += (level - envelope) * rate;

    const Stereo normalised = (LanePair::of (h) / LanePair::broadcast (0.5 * envelope)).toStereo();
    const double left = normalised[0];
    const double right = normalised[1];
    const double mid = std::abs (left + right);
    const double side = std::abs (right - left);
    // The floors keep the division finite when mid is 0. For side 0.3 and mid 0.6 the ratio is
    // 1.99526 * 0.5 ≈ 0.998. Mono programme has side 0, which gives 0.001 / mid, clamped up to
    // 0.707.
    ratio = clampTo (kRatioGain * maxOf (kLevelFloor, side) / maxOf (kLevelFloor, mid), kMinRatio, kMaxRatio);

    const double y1 = ratioLowPass8Hz.process (kLowPass8Hz, ratio);
    const double y2 = ratioLowPass4Hz.process (kLowPass4Hz, ratio);
    const double y3 = midLowPass1Hz.process (kLowPass1Hz, mid);

    // Without programme the hold value freezes where it was instead of drifting toward the ratio.
    if (y3 > kPresenceLevel)
        hold += kHoldRate * (ratio - hold);

    const double y4 = heldLowPass4Hz.process (kLowPass4Hz, maxOf (hold, y2));
    // The ratio's own floor of 0.707 lies below kMinFactor, so the factor never drops under
    // 0.794328.
    factor = clampTo (maxOf (y1, y4), kMinFactor, kMaxFactor);
    return factor;
}
} // namespace tavrin
