#include "delivery/DeliveryTrims.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tavrin::render
{
namespace
{
constexpr double kGatingBlockSeconds = 0.4;
// A secant slope outside this range comes from measurement noise or a saturated leveller; the
// step then falls back to the nearest limit rather than jumping far.
constexpr double kMinSlope = 0.15;
constexpr double kMaxSlope = 3.0;
// No pass moves the loudness trim further than this, nor either trim beyond kMaxTrimDb.
constexpr double kMaxStepDb = 20.0;
constexpr double kMaxTrimDb = 40.0;
// Aim a little under the ceiling, so that the next pass does not land on the margin's edge.
constexpr double kCeilingAimDb = 0.03;
// The limiter's true peak lands up to a few tenths of a dB above the model's ceiling; a pass whose
// peak came within kLimiterWorkingRangeDb of that ceiling had the limiter working.
constexpr double kTypicalOvershootDb = 0.1;
constexpr double kLimiterWorkingRangeDb = 0.3;
constexpr double kOvershootGrowthPerDb = 0.012;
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

// The trim at which L(t) = A - B exp(-k t) through three passes (trims ascending, levels rising ever
// more slowly) reaches `target`; nothing when they do not flatten or the curve stays below it.
std::optional<double> saturatingSolution (const DeliveryPass& a, const DeliveryPass& b, const DeliveryPass& c, double target)
{
    const double ta = a.loudnessTrimDb, tb = b.loudnessTrimDb, tc = c.loudnessTrimDb;
    const double sAB = (b.integratedLufs - a.integratedLufs) / (tb - ta);
    const double sBC = (c.integratedLufs - b.integratedLufs) / (tc - tb);
    if (! (sAB > 0.0 && sBC > 0.0 && sBC < sAB))
        return std::nullopt;
    // The rise from b to c over the rise from a to b shrinks as k grows: find k by bisection.
    const double measured = (c.integratedLufs - b.integratedLufs) / (b.integratedLufs - a.integratedLufs);
    auto ratio = [&] (double k) {
        return (std::exp (-k * (tb - ta)) - std::exp (-k * (tc - ta))) / (1.0 - std::exp (-k * (tb - ta)));
    };
    double low = 1.0e-6, high = 5.0;
    if (! (ratio (high) < measured))
        return std::nullopt;
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (low + high);
        (ratio (mid) > measured ? low : high) = mid;
    }
    const double k = 0.5 * (low + high);
    // With u = t - ta: L = A - B exp(-k u).
    const double bScale = (b.integratedLufs - a.integratedLufs) / (1.0 - std::exp (-k * (tb - ta)));
    const double ceilingLevel = a.integratedLufs + bScale;
    if (! (ceilingLevel > target))
        return std::nullopt;
    return ta - std::log ((ceilingLevel - target) / bScale) / k;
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

    // A response that flattens as the trim rises (the limiter's growing hold) follows
    // L(t) = A - B exp(-k t): fitted through the three passes and solved for the target.
    std::array<const DeliveryPass*, 3> sorted { points[0], points[1], points[2] };
    std::sort (sorted.begin(), sorted.end(), [] (auto* x, auto* y) { return x->loudnessTrimDb < y->loudnessTrimDb; });
    return saturatingSolution (*sorted[0], *sorted[1], *sorted[2], goal.targetLufs).value_or (secantStep);
}
} // namespace

DeliveryGoal goalInForce (const ProcessorSettings& settings)
{
    return { settings.valueOf ("LUFS Target", -16.0f), settings.valueOf ("True Peak dBFS", -1.0f) };
}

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

DeliveryPass nextTrims (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal, const DeliveryGoal& parameters)
{
    const auto& last = passes.back();
    DeliveryPass next = last;
    if (! loudnessMet (last, goal))
    {
        const double step = std::clamp (loudnessStep (passes, goal, parameters) - last.loudnessTrimDb, -kMaxStepDb, kMaxStepDb);
        next.loudnessTrimDb = std::clamp (last.loudnessTrimDb + step, -kMaxTrimDb, kMaxTrimDb);
    }

    // The overshoot of the true peak over the model's ceiling in the newest pass the limiter worked
    // in, grown by how much harder the next pass drives it.
    double overshoot = kTypicalOvershootDb;
    const auto working = std::find_if (passes.rbegin(), passes.rend(), [&parameters] (const DeliveryPass& p) {
        return std::isfinite (p.truePeakDbtp) && limiterWorking (p, parameters);
    });
    if (working != passes.rend())
        overshoot = std::max (overshoot, working->truePeakDbtp - modelCeiling (*working, parameters)
                                             + kOvershootGrowthPerDb * std::max (0.0, next.loudnessTrimDb - working->loudnessTrimDb));
    const double aim = goal.ceilingDbtp - kTruePeakMarginDb - kCeilingAimDb;
    // Raised again only while the loudness falls short with the peak within the ceiling, so that
    // passes do not swing between the two.
    const bool roomToRaise = ceilingMet (last, goal) && last.integratedLufs < goal.targetLufs - kLoudnessToleranceLu;
    const double wanted = aim - overshoot - parameters.ceilingDbtp;
    double ceilingTrim = roomToRaise ? wanted : std::min (last.ceilingTrimDb, wanted);
    if (! ceilingMet (last, goal))
        ceilingTrim = std::min (ceilingTrim, last.ceilingTrimDb - (last.truePeakDbtp - aim));
    next.ceilingTrimDb = std::max (-kMaxTrimDb, ceilingTrim);

    next.integratedLufs = next.truePeakDbtp = std::numeric_limits<double>::quiet_NaN();
    return next;
}

namespace
{
// Kept off the ceiling by a little more than the margin: the output's rounding and dither move the
// true peak by a few thousandths of a dB.
constexpr double kFinishingPeakSpareDb = 0.01;
// The processor's output lands under the target by 0.5 to 3 LU at the first trims, depending on
// the programme (music least, speech most): the two opening passes span that range.
constexpr std::array<double, 2> kOpeningLiftsDb { 1.5, 3.5 };
constexpr double kMonoOutputLiftDb = 3.01;

double peakRoom (const DeliveryPass& pass, const DeliveryGoal& goal)
{
    return goal.ceilingDbtp - kTruePeakMarginDb - kFinishingPeakSpareDb - pass.truePeakDbtp;
}
} // namespace

double nearestGain (const DeliveryPass& pass, const DeliveryGoal& goal)
{
    if (! std::isfinite (pass.integratedLufs) || std::isnan (pass.truePeakDbtp))
        return 0.0;
    const double highest = std::min (kMaxFinalGainDb, peakRoom (pass, goal));
    if (highest < -kMaxFinalGainDb)
        return -kMaxFinalGainDb;
    return std::clamp (goal.targetLufs - pass.integratedLufs, -kMaxFinalGainDb, highest);
}

std::optional<double> finishingGain (const DeliveryPass& pass, const DeliveryGoal& goal)
{
    const double gain = nearestGain (pass, goal);
    if (! std::isfinite (pass.integratedLufs) || std::isnan (pass.truePeakDbtp) || gain != goal.targetLufs - pass.integratedLufs)
        return std::nullopt;
    return gain;
}

size_t passToFinish (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal)
{
    for (size_t i = 0; i < passes.size(); ++i)
        if (finishingGain (passes[i], goal))
            return i;
    return bestPass (passes, goal);
}

std::vector<DeliveryPass> openingTrims (const DeliveryGoal& goal, const DeliveryGoal& parameters, bool monoOutput)
{
    auto first = firstTrims (goal, parameters);
    first.loudnessTrimDb += monoOutput ? kMonoOutputLiftDb : 0.0;
    std::vector<DeliveryPass> trims;
    for (double lift : kOpeningLiftsDb)
    {
        trims.push_back (first);
        trims.back().loudnessTrimDb += lift;
    }
    return trims;
}

DeliveryGoal finishingAim (const DeliveryGoal& goal)
{
    return { goal.targetLufs + kFinishingAimLu, goal.ceilingDbtp };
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

namespace
{
double loudnessError (const DeliveryPass& p, const DeliveryGoal& goal)
{
    return std::abs (p.integratedLufs - goal.targetLufs);
}

// The last two passes' trims moved the loudness toward the target by less than kFlatResponse per dB.
bool responseFlat (const DeliveryPass& before, const DeliveryPass& last, const DeliveryGoal& goal)
{
    constexpr double kMinTrimStepDb = 0.5; // smaller steps say too little about the slope
    const double trimStep = last.loudnessTrimDb - before.loudnessTrimDb;
    if (! std::isfinite (before.integratedLufs) || ! std::isfinite (last.integratedLufs) || std::abs (trimStep) < kMinTrimStepDb)
        return false;
    const bool towardTarget = (trimStep > 0.0) == (goal.targetLufs > before.integratedLufs);
    return towardTarget && (last.integratedLufs - before.integratedLufs) / trimStep < kFlatResponse;
}
} // namespace

SearchVerdict searchVerdict (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal)
{
    const auto& last = passes.back();
    if (deliveryMet (last, goal))
        return SearchVerdict::met;
    const size_t count = passes.size();
    if (count >= 2 && ! loudnessMet (last, goal) && responseFlat (passes[count - 2], last, goal))
        return SearchVerdict::flat;
    if (count >= (size_t) kMaxPasses)
        return SearchVerdict::converged;
    if (count >= (size_t) kUsualPasses && ! (loudnessError (last, goal) <= 0.5 * loudnessError (passes[count - 2], goal)))
        return SearchVerdict::converged;
    return SearchVerdict::goOn;
}

juce::String reachableReason (const DeliveryPass& pass, const DeliveryGoal& goal)
{
    const bool below = pass.integratedLufs < goal.targetLufs;
    return (below ? "reaches at most " : "goes no lower than ") + db (pass.integratedLufs) + " LUFS at "
           + db (goal.ceilingDbtp) + " dBTP with these settings (target " + db (goal.targetLufs) + "); "
           + (below ? "a higher Drive or Density, or a lower target, gets closer" : "a higher target gets closer");
}

juce::String missedReason (const DeliveryPass& pass, const DeliveryGoal& goal, int passCount)
{
    juce::StringArray misses;
    if (! loudnessMet (pass, goal))
        misses.add ("loudness " + db (pass.integratedLufs) + " LUFS against " + db (goal.targetLufs));
    if (! ceilingMet (pass, goal))
        misses.add ("true peak " + juce::String (pass.truePeakDbtp, 2) + " dBTP over " + db (goal.ceilingDbtp));
    const auto why = passCount >= kMaxPasses ? "pass limit reached (" + juce::String (passCount) + " passes)"
                                              : "no further correction after " + juce::String (passCount) + " passes";
    return why + ": " + misses.joinIntoString (", ");
}

juce::String standardText (const DeliveryOutcome& d)
{
    if (d.standard == nullptr)
        return {};
    auto text = juce::String (d.standard->title) + " (" + db (d.standard->targetLufs) + " LUFS, " + db (d.standard->ceilingDbtp) + " dBTP";
    if (d.standard->maxShortTermLufs)
        text << ", short-term at most " << db (*d.standard->maxShortTermLufs) << " LUFS";
    text << ")";
    if (d.targetOverridden)
        text << ", target " << db (d.goal.targetLufs) << " LUFS from --target";
    if (d.ceilingOverridden)
        text << ", ceiling " << db (d.goal.ceilingDbtp) << " dBTP from --ceiling";
    return text;
}
} // namespace tavrin::render
