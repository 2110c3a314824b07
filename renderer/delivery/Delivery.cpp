/*
 * Delivers one source in passes. outcomeFor fixes the goal. deliver renders with a set of trims,
 * measures each output, and picks a pass using bestPass or passToFinish. It queues the next trims
 * until a verdict, a finishing gain, an unreachable input or repeated trims ends the search.
 * Finally, the chosen run gets its final gain and its files are committed.
 */
#include "delivery/Delivery.h"
#include "delivery/UsableCores.h"

#include "output/LossyFormat.h"
#include "processor/PluginProcessor.h"

#include <deque>
#include <optional>

namespace tavrin::render
{
namespace
{
// The trims as the processor holds them.
DeliveryPass asHeld (DeliveryPass p)
{
    // Rounds the trims to float precision, so the passes recorded and the repeat check compare
    // exactly what the processor received.
    p.loudnessTrimDb = (float) p.loudnessTrimDb;
    p.ceilingTrimDb = (float) p.ceilingTrimDb;
    return p;
}

} // namespace

DeliveryOutcome outcomeFor (const RenderOptions& options, const DeliveryGoal& parameters)
{
    DeliveryOutcome delivery;
    delivery.singlePass = options.singlePass;
    delivery.standard = options.standard;
    const auto* s = options.standard;
    // Precedence is the option, then the standard, then the processor. For example, a standard at
    // −14 with no --target gives −14; adding --target −16 gives −16 and marks the target
    // overridden.
    delivery.goal.targetLufs = options.targetLufs.value_or (s != nullptr ? s->targetLufs : parameters.targetLufs);
    delivery.goal.ceilingDbtp = options.ceilingDbtp.value_or (s != nullptr ? s->ceilingDbtp : parameters.ceilingDbtp);
    // Overrides are flagged only when a standard is in force.
    delivery.targetOverridden = s != nullptr && options.targetLufs.has_value();
    delivery.ceilingOverridden = s != nullptr && options.ceilingDbtp.has_value();
    return delivery;
}

namespace
{
// What the delivered file measures, as a pass.
DeliveryPass asDelivered (const RenderResult& result)
{
    DeliveryPass p;
    p.integratedLufs = result.output.integratedLufs;
    p.truePeakDbtp = result.output.truePeakDbtp;
    return p;
}

juce::String passLabel (const juce::String& inputName, size_t firstPass, size_t count)
{
    // For example, passes 0 and 1 of song.wav give "song.wav (passes 1-2)", and pass index 2 alone
    // gives "song.wav (pass 3)".
    if (firstPass == 0)
        return count > 1 ? inputName + " (passes 1-" + juce::String (count) + ")" : inputName;
    return inputName + " (pass " + juce::String (firstPass + 1) + (count > 1 ? "-" + juce::String (firstPass + count) : juce::String()) + ")";
}
} // namespace

RenderResult deliver (StereoSource& source, const juce::String& inputName, bool inputLossy, const RenderTargets& targets,
                      const RenderOptions& options, const juce::MemoryBlock* sessionState, Progress& progress,
                      const MediaTags& tags)
{
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    PassSetup setup { source, inputName, inputLossy, targets, options, sessionState };
    setup.tags = tags;

    // A processor is built only to read its own target and ceiling, which the trims are measured
    // against.
    const auto parameters = goalInForce (readSettings (*makeProcessor (options, sessionState)));
    auto delivery = outcomeFor (options, parameters);
    setup.plotTargetLufs = delivery.goal.targetLufs;
    setup.meterLogNote = standardText (delivery);
    // A PCM output can take a final gain; a lossy one is measured after its encoder, pass by pass.
    const bool finishing = ! options.singlePass && lossyFormatFor (targets.audio) == nullptr;
    setup.spoolOutput = finishing;
    // pipelined is set by runBatch only for a single job; the pass runs also need two usable
    // cores.
    const bool spareCore = options.pipelined && usableCores() >= 2;
    const bool monoOutput = source.getNumChannels() == 1;

    // The passes waiting to run, in order; with a spare core the opening two run side by side.
    // Either way the same file is delivered: the choice takes passes in their order.
    std::deque<DeliveryPass> queued;
    if (options.singlePass)
        queued.push_back ({});
    else if (finishing)
        for (const auto& t : openingTrims (delivery.goal, parameters, monoOutput))
            queued.push_back (t);
    else
        queued.push_back (firstTrims (delivery.goal, parameters));
    // When finishing, nextTrims aims at the shifted goal from finishingAim, while the pass choice
    // still uses the real goal.
    const auto aim = finishing ? finishingAim (delivery.goal) : delivery.goal;

    std::optional<PassRun> delivered; // the run of delivery.deliveredPass
    bool heldShort = false;           // the processor holds the programme: say what it reaches
    double processingSeconds = 0.0;
    for (;;)
    {
        std::vector<DeliveryPass> trims;
        // With a spare core every queued pass runs this round; only the two opening trims ever
        // queue together, since each later round queues at most one.
        const size_t together = spareCore ? queued.size() : 1;
        for (size_t i = 0; i < together; ++i)
        {
            trims.push_back (asHeld (queued.front()));
            trims.back().speculative = together > 1;
            queued.pop_front();
        }
        std::vector<PassTrims> held;
        for (const auto& t : trims)
            held.push_back ({ (float) t.loudnessTrimDb, (float) t.ceilingTrimDb });
        auto runs = renderPasses (setup, held, passLabel (inputName, delivery.passes.size(), trims.size()), progress);
        // Only the first run's wall time is added, because a round's runs go side by side.
        processingSeconds += runs.front().result.wallSeconds;

        const size_t firstOfRound = delivery.passes.size();
        for (size_t i = 0; i < runs.size(); ++i)
        {
            auto measured = trims[i];
            measured.integratedLufs = runs[i].result.output.integratedLufs;
            measured.truePeakDbtp = runs[i].result.output.truePeakDbtp;
            delivery.passes.push_back (measured);
        }
        const auto choice = finishing ? passToFinish (delivery.passes, delivery.goal) : bestPass (delivery.passes, delivery.goal);
        // choice indexes all passes so far, but runs holds only this round's. An earlier choice
        // keeps its stored run; for example, choice 1 in round two (firstOfRound 2) keeps round
        // one's run.
        if (! delivered || choice >= firstOfRound)
        {
            delivered = std::move (runs[choice - firstOfRound]);
            delivery.deliveredPass = choice;
        }
        if (options.singlePass)
            break;
        // Finishing stops as soon as the chosen pass can take the exact gain to the target within
        // the ceiling.
        if (finishing && finishingGain (delivery.passes[delivery.deliveredPass], delivery.goal))
            break;
        // Only after the first round is the first pass checked for a loudness that cannot be
        // measured at all.
        if (firstOfRound == 0)
            if (auto reason = unreachableReason (delivery.passes.front(), delivered->result.input,
                                                 delivered->result.durationSeconds()))
            {
                delivery.reason = *reason;
                break;
            }
        // Without a spare core, the second opening trim runs in the next round before any verdict.
        if (! queued.empty())
            continue;
        const auto verdict = searchVerdict (delivery.passes, delivery.goal);
        heldShort = verdict == SearchVerdict::flat;
        if (verdict != SearchVerdict::goOn)
            break;
        const auto next = asHeld (nextTrims (delivery.passes, aim, parameters));
        const auto& last = delivery.passes.back();
        if (next.loudnessTrimDb == last.loudnessTrimDb && next.ceilingTrimDb == last.ceilingTrimDb)
            break; // the same trims would render the same file again
        queued.push_back (next);
    }

    auto& run = *delivered;
    // Only a spooled run takes a final gain; otherwise the gain is 0.
    delivery.finalGainDb = run.spooled ? nearestGain (delivery.passes[delivery.deliveredPass], delivery.goal) : 0.0;
    completePass (setup, run, delivery.finalGainDb);

    const auto figures = asDelivered (run.result);
    delivery.met = deliveryMet (figures, delivery.goal);
    if (heldShort)
    {
        delivery.reachableLufs = figures.integratedLufs;
        delivery.reason = reachableReason (figures, delivery.goal);
    }
    if (! delivery.met && delivery.reason.isEmpty())
        delivery.reason = options.singlePass ? juce::String ("single pass: no correction")
                                             : missedReason (figures, delivery.goal, (int) delivery.passes.size());
    delivery.maxShortTermLufs = run.result.readouts.maxShortTermLufs;
    auto result = std::move (run.result);
    // result.wallSeconds counts rendering, while delivery.wallSeconds covers the whole call.
    result.wallSeconds = processingSeconds;
    // Files are put in place only after completePass succeeded, so an exception earlier leaves no
    // delivered output.
    run.files.commit();
    delivery.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    result.delivery = std::move (delivery);
    return result;
}
} // namespace tavrin::render
