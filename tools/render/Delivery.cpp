#include "Delivery.h"

#include <algorithm>
#include <cmath>

namespace tavrin::render
{
namespace
{
constexpr double kGatingBlockSeconds = 0.4;
// A secant slope outside this range comes from measurement noise or a saturated leveller; the
// step then falls back to the nearest limit rather than jumping far.
constexpr double kMinSlope = 0.3;
constexpr double kMaxSlope = 3.0;
constexpr double kMaxTrimDb = 40.0;
// Aim a little under the ceiling, so that the next pass does not land on the margin's edge.
constexpr double kCeilingAimDb = 0.03;
// The limiter's true peak lands up to a few tenths of a dB above the model's ceiling; a pass whose
// peak came within kLimiterWorkingRangeDb of that ceiling had the limiter working.
constexpr double kTypicalOvershootDb = 0.1;
constexpr double kLimiterWorkingRangeDb = 0.3;
// With the limiter idle the output follows the target almost 1:1; while it works, clearly less,
// the more so the harder it works: a secant through passes with the limiter working overstates
// the slope at the newest one.
constexpr double kFreeSlope = 1.0;
constexpr double kLimitedSlope = 0.7;
constexpr double kLimitedSecantShare = 0.75;

juce::String db (double v)
{
    return juce::String (v, 1);
}
} // namespace

bool loudnessMet (const DeliveryPass& pass, const DeliveryGoal& goal) noexcept
{
    return std::isfinite (pass.integratedLufs) && std::abs (pass.integratedLufs - goal.targetLufs) <= kLoudnessToleranceLu;
}

bool ceilingMet (const DeliveryPass& pass, const DeliveryGoal& goal) noexcept
{
    // A true peak of -inf (silence) is within any ceiling.
    return ! std::isnan (pass.truePeakDbtp) && pass.truePeakDbtp <= goal.ceilingDbtp - kTruePeakMarginDb;
}

std::optional<juce::String> unreachableReason (const DeliveryPass& first, const LoudnessStats& input,
                                               double durationSeconds)
{
    if (std::isfinite (first.integratedLufs))
        return std::nullopt;
    if (! (input.samplePeakDbfs > -std::numeric_limits<double>::infinity()))
        return juce::String ("the input is digital silence");
    if (durationSeconds < kGatingBlockSeconds)
        return "the programme is too short for an integrated loudness measurement (" + juce::String (durationSeconds, 2)
               + " s, at least 0.4 s needed)";
    return juce::String ("the output is too quiet for an integrated loudness measurement (below the -70 LUFS gate)");
}

DeliveryPass firstTrims (const DeliveryGoal& goal, const DeliveryGoal& parameters)
{
    DeliveryPass first;
    first.loudnessTrimDb = goal.targetLufs - parameters.targetLufs;
    first.ceilingTrimDb = goal.ceilingDbtp - parameters.ceilingDbtp - kTruePeakMarginDb - kCeilingAimDb - kTypicalOvershootDb;
    first.integratedLufs = first.truePeakDbtp = std::numeric_limits<double>::quiet_NaN();
    return first;
}

namespace
{
double modelCeiling (const DeliveryPass& p, const DeliveryGoal& parameters)
{
    return parameters.ceilingDbtp + p.ceilingTrimDb;
}

bool limiterWorking (const DeliveryPass& p, const DeliveryGoal& parameters)
{
    return p.truePeakDbtp >= modelCeiling (p, parameters) - kLimiterWorkingRangeDb;
}

double clampSlope (double slope)
{
    return std::isfinite (slope) ? std::clamp (slope, kMinSlope, kMaxSlope) : 1.0;
}

// The loudness trim expected to meet the target, from the passes with distinct, measured trims.
double loudnessStep (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal, const DeliveryGoal& parameters)
{
    std::vector<const DeliveryPass*> points; // newest first
    for (auto it = passes.rbegin(); it != passes.rend() && points.size() < 3; ++it)
        if (std::isfinite (it->integratedLufs)
            && std::none_of (points.begin(), points.end(), [&it] (const DeliveryPass* p) { return p->loudnessTrimDb == it->loudnessTrimDb; }))
            points.push_back (&*it);

    const auto& c = *points[0];
    const double error = goal.targetLufs - c.integratedLufs;
    const bool limited = limiterWorking (c, parameters);
    if (points.size() == 1)
        return c.loudnessTrimDb + error / (limited ? kLimitedSlope : kFreeSlope);

    const auto& b = *points[1];
    const double sBC = (c.integratedLufs - b.integratedLufs) / (c.loudnessTrimDb - b.loudnessTrimDb);
    const double secantStep = c.loudnessTrimDb + error / clampSlope (sBC * (limited && error > 0.0 ? kLimitedSecantShare : 1.0));
    if (points.size() == 2 || ! std::isfinite (sBC))
        return secantStep;

    // L(t) = Lc + sBC (t - tc) + k (t - tc)(t - tb), solved by Newton's method from tc.
    const auto& a = *points[2];
    const double sAB = (b.integratedLufs - a.integratedLufs) / (b.loudnessTrimDb - a.loudnessTrimDb);
    const double k = (sBC - sAB) / (c.loudnessTrimDb - a.loudnessTrimDb);
    if (! std::isfinite (k))
        return secantStep;
    double t = c.loudnessTrimDb;
    for (int i = 0; i < 8; ++i)
    {
        const double x = t - c.loudnessTrimDb;
        const double level = c.integratedLufs + sBC * x + k * x * (t - b.loudnessTrimDb);
        const double slope = clampSlope (sBC + k * (2.0 * t - c.loudnessTrimDb - b.loudnessTrimDb));
        t += (goal.targetLufs - level) / slope;
    }
    // A quadratic that levels off short of the target sends the step far out: then the secant's.
    const double secantDistance = std::abs (secantStep - c.loudnessTrimDb);
    return std::isfinite (t) && std::abs (t - c.loudnessTrimDb) <= 2.0 * secantDistance ? t : secantStep;
}
} // namespace

DeliveryPass nextTrims (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal, const DeliveryGoal& parameters)
{
    const auto& last = passes.back();
    DeliveryPass next = last;
    if (! loudnessMet (last, goal))
        next.loudnessTrimDb = std::clamp (loudnessStep (passes, goal, parameters), -kMaxTrimDb, kMaxTrimDb);

    // The largest overshoot of the true peak over the model's ceiling while the limiter worked.
    double overshoot = kTypicalOvershootDb;
    for (const auto& p : passes)
        if (std::isfinite (p.truePeakDbtp) && limiterWorking (p, parameters))
            overshoot = std::max (overshoot, p.truePeakDbtp - modelCeiling (p, parameters));
    const double aim = goal.ceilingDbtp - kTruePeakMarginDb - kCeilingAimDb;
    double ceilingTrim = std::min (last.ceilingTrimDb, aim - overshoot - parameters.ceilingDbtp);
    if (! ceilingMet (last, goal))
        ceilingTrim = std::min (ceilingTrim, last.ceilingTrimDb - (last.truePeakDbtp - aim));
    next.ceilingTrimDb = std::max (-kMaxTrimDb, ceilingTrim);

    next.integratedLufs = next.truePeakDbtp = std::numeric_limits<double>::quiet_NaN();
    return next;
}

size_t bestPass (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal)
{
    auto score = [&goal] (const DeliveryPass& p) {
        const double loudnessError = std::isfinite (p.integratedLufs) ? std::abs (p.integratedLufs - goal.targetLufs)
                                                                      : std::numeric_limits<double>::infinity();
        const double over = ceilingMet (p, goal) ? 0.0 : p.truePeakDbtp - (goal.ceilingDbtp - kTruePeakMarginDb);
        return std::make_tuple (! deliveryMet (p, goal), over > 0.0, over, loudnessError);
    };
    size_t best = 0;
    for (size_t i = 1; i < passes.size(); ++i)
        if (score (passes[i]) < score (passes[best]))
            best = i;
    return best;
}

juce::String missedReason (const DeliveryPass& pass, const DeliveryGoal& goal, int passCount)
{
    juce::StringArray misses;
    if (! loudnessMet (pass, goal))
        misses.add ("loudness " + db (pass.integratedLufs) + " LUFS against " + db (goal.targetLufs));
    if (! ceilingMet (pass, goal))
        misses.add ("true peak " + juce::String (pass.truePeakDbtp, 2) + " dBTP over " + db (goal.ceilingDbtp));
    return "pass limit reached (" + juce::String (passCount) + " passes): " + misses.joinIntoString (", ");
}
} // namespace tavrin::render
