#include "Delivery.h"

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

DeliveryPass nextTrims (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal)
{
    const auto& last = passes.back();
    DeliveryPass next = last;

    // Loudness: secant through the last two passes whose loudness trims differ, else slope 1.
    double slope = 1.0;
    for (auto it = passes.rbegin() + 1; it != passes.rend(); ++it)
        if (it->loudnessTrimDb != last.loudnessTrimDb && std::isfinite (it->integratedLufs))
        {
            slope = (last.integratedLufs - it->integratedLufs) / (last.loudnessTrimDb - it->loudnessTrimDb);
            break;
        }
    if (! std::isfinite (slope))
        slope = 1.0;
    slope = std::clamp (slope, kMinSlope, kMaxSlope);
    if (! loudnessMet (last, goal))
        next.loudnessTrimDb = std::clamp (last.loudnessTrimDb + (goal.targetLufs - last.integratedLufs) / slope,
                                          -kMaxTrimDb, kMaxTrimDb);

    // Ceiling: lower by the overshoot over the margin's edge; never raised again.
    const double aim = goal.ceilingDbtp - kTruePeakMarginDb - kCeilingAimDb;
    if (! ceilingMet (last, goal))
        next.ceilingTrimDb = std::max (-kMaxTrimDb, last.ceilingTrimDb - (last.truePeakDbtp - aim));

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
