#pragma once

#include "chain/ProcessorSettings.h"
#include "delivery/Standards.h"
#include "report/LoudnessAnalyser.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tavrin::render
{
// What a delivered file must meet: integrated loudness within kLoudnessToleranceLu of the target,
// and a true peak at or below the ceiling. Another 4x oversampled meter can read a true peak a few
// hundredths of a dB above libebur128's, so the ceiling is checked with a margin.
struct DeliveryGoal
{
    double targetLufs = -16.0;
    double ceilingDbtp = -1.0;
};

// The processor's own goal: "LUFS Target" and "True Peak dBFS" in force.
DeliveryGoal goalInForce (const ProcessorSettings& settings);

constexpr double kLoudnessToleranceLu = 0.1;
constexpr double kTruePeakMarginDb = 0.05;
// Passes 1 to kUsualPasses run while the goal is missed; further ones, up to kMaxPasses, only while
// each at least halves the loudness error of the one before.
constexpr int kUsualPasses = 4;
constexpr int kMaxPasses = 6;
// A loudness response flatter than this, in LU per dB of trim over the last two trims, means the
// processor holds the programme: further trims cannot move it.
constexpr double kFlatResponse = 0.05;

// One render of the whole programme: the trims it ran with and what its output measured.
struct DeliveryPass
{
    double loudnessTrimDb = 0.0;
    double ceilingTrimDb = 0.0;
    double integratedLufs = 0.0;
    double truePeakDbtp = 0.0;
    bool speculative = false; // rendered beside another pass from the same decode
};

bool loudnessMet (const DeliveryPass& pass, const DeliveryGoal& goal) noexcept;
bool ceilingMet (const DeliveryPass& pass, const DeliveryGoal& goal) noexcept;
inline bool deliveryMet (const DeliveryPass& pass, const DeliveryGoal& goal) noexcept
{
    return loudnessMet (pass, goal) && ceilingMet (pass, goal);
}

// Why the goal cannot be reached at all from this programme, judged on the first pass; nothing when
// further passes can help. `input` is the input's measurement, `durationSeconds` the programme's.
std::optional<juce::String> unreachableReason (const DeliveryPass& first, const LoudnessStats& input,
                                               double durationSeconds);

// Trims are relative to the processor's own loudness target and ceiling ("LUFS Target" and
// "True Peak dBFS" in force), given as `parameters`.

// The first pass: the goal's offset from the parameters, and the ceiling lowered by the margin and
// the limiter's typical overshoot.
DeliveryPass firstTrims (const DeliveryGoal& goal, const DeliveryGoal& parameters);

// A level gain after the processor finishes a pass that lands near the goal, instead of another
// pass: at most kMaxFinalGainDb either way, and up only as far as the true peak stays within the
// ceiling. The processor's own output is kept within that distance of the delivered level.
constexpr double kMaxFinalGainDb = 2.0;
// Where a final gain can finish the passes, they aim above the target by this much (a cut keeps
// the true peak within the ceiling) and the first ones by the programme's usual shortfall.
constexpr double kFinishingAimLu = 0.4;

// The final gain within those bounds that brings a pass nearest the goal: the peak into the
// ceiling first, then the loudness toward the target (0 when its loudness is not measured).
double nearestGain (const DeliveryPass& pass, const DeliveryGoal& goal);

// That gain when it puts the pass on the target; nothing when no final gain does.
std::optional<double> finishingGain (const DeliveryPass& pass, const DeliveryGoal& goal);

// The pass to deliver when a final gain may finish it: the first one a final gain finishes, so
// that passes rendered side by side deliver what they would one after the other; else bestPass().
size_t passToFinish (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal);

// The opening passes when a final gain may finish them, in order: firstTrims() raised by two
// steps that span the processor's usual shortfall (more for a mono output, which measures 3 dB
// under the stereo pair the processor meters). The second runs only when the first does not
// finish, or beside it from the same decode when a core is spare.
std::vector<DeliveryPass> openingTrims (const DeliveryGoal& goal, const DeliveryGoal& parameters, bool monoOutput);

// The goal the passes after the first aim at when a final gain may finish them.
DeliveryGoal finishingAim (const DeliveryGoal& goal);

// The trims of the next pass, chosen from every pass so far (at least one). Loudness: a step along
// the response the passes measured (a fixed slope after one pass, smaller when the limiter was
// working; a secant through two, flattened while the limiter works; with three, a quadratic that
// follows the limiter's growing hold on the level, unless it levels off short of the target). Ceiling: the model's ceiling is lowered by the limiter's largest measured
// overshoot, and never raised again.
DeliveryPass nextTrims (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal, const DeliveryGoal& parameters);

// The pass to deliver: one that meets the goal before one that does not, a pass within the ceiling
// before one above it (the smaller overshoot first), then the smaller loudness error.
size_t bestPass (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal);

// Where the search stands after the passes so far.
enum class SearchVerdict
{
    goOn,      // render another pass
    met,       // the newest pass meets the goal
    flat,      // the loudness no longer follows the trim: the processor holds the programme
    converged  // the pass limit, or the passes after the usual ones stopped halving the error
};

SearchVerdict searchVerdict (const std::vector<DeliveryPass>& passes, const DeliveryGoal& goal);

// One line on why the delivered pass misses the goal.
juce::String missedReason (const DeliveryPass& pass, const DeliveryGoal& goal, int passCount);

// One line on what the processor reaches when it holds the programme short of the target.
juce::String reachableReason (const DeliveryPass& pass, const DeliveryGoal& goal);

// What delivery did: every pass, the one written, and whether it meets the goal (else why not).
struct DeliveryOutcome
{
    DeliveryGoal goal;
    bool singlePass = false; // --single-pass: the plug-in's own output, the goal only reported
    std::vector<DeliveryPass> passes;
    size_t deliveredPass = 0;
    bool met = false;
    juce::String reason; // empty when met
    std::optional<double> reachableLufs; // when the processor holds the programme short of the target
    double wallSeconds = 0.0;            // the whole delivery, beside the passes' processing time
    double finalGainDb = 0.0;            // applied to the delivered pass after the processor

    const DeliveryStandard* standard = nullptr; // --standard
    bool targetOverridden = false, ceilingOverridden = false; // by --target, --ceiling
    double maxShortTermLufs = 0.0;       // the delivered output's, checked when the standard limits it

    bool shortTermHolds() const noexcept
    {
        return standard == nullptr || ! standard->maxShortTermLufs || ! (maxShortTermLufs > *standard->maxShortTermLufs);
    }
};

// "EBU R 128 s1 (-23 LUFS, -1 dBTP), target -20 LUFS from --target": the standard in force and what
// the command line changed; empty without one.
juce::String standardText (const DeliveryOutcome& delivery);
} // namespace tavrin::render
