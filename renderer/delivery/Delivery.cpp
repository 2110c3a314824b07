#include "delivery/Delivery.h"

#include "processor/PluginProcessor.h"

#include <optional>

namespace tavrin::render
{
namespace
{
// The trims as the processor holds them.
DeliveryPass asHeld (DeliveryPass p)
{
    p.loudnessTrimDb = (float) p.loudnessTrimDb;
    p.ceilingTrimDb = (float) p.ceilingTrimDb;
    return p;
}

// Why the delivered pass misses, when it does.
juce::String reasonForMiss (const DeliveryOutcome& delivery)
{
    if (delivery.met || delivery.reason.isNotEmpty())
        return delivery.reason;
    if (delivery.singlePass)
        return "single pass: no correction";
    return missedReason (delivery.passes[delivery.deliveredPass], delivery.goal, (int) delivery.passes.size());
}
} // namespace

DeliveryOutcome outcomeFor (const RenderOptions& options, const DeliveryGoal& parameters)
{
    DeliveryOutcome delivery;
    delivery.singlePass = options.singlePass;
    delivery.standard = options.standard;
    const auto* s = options.standard;
    delivery.goal.targetLufs = options.targetLufs.value_or (s != nullptr ? s->targetLufs : parameters.targetLufs);
    delivery.goal.ceilingDbtp = options.ceilingDbtp.value_or (s != nullptr ? s->ceilingDbtp : parameters.ceilingDbtp);
    delivery.targetOverridden = s != nullptr && options.targetLufs.has_value();
    delivery.ceilingOverridden = s != nullptr && options.ceilingDbtp.has_value();
    return delivery;
}

RenderResult deliver (StereoSource& source, const juce::String& inputName, bool inputLossy, const RenderTargets& targets,
                      const RenderOptions& options, const juce::MemoryBlock* sessionState, Progress& progress,
                      const MediaTags& tags)
{
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    PassSetup setup { source, inputName, inputLossy, targets, options, sessionState };
    setup.tags = tags;

    const auto parameters = goalInForce (readSettings (*makeProcessor (options, sessionState)));
    auto delivery = outcomeFor (options, parameters);
    setup.plotTargetLufs = delivery.goal.targetLufs;
    setup.meterLogNote = standardText (delivery);

    auto trims = asHeld (options.singlePass ? DeliveryPass {} : firstTrims (delivery.goal, parameters));
    std::optional<PassRun> delivered;
    double processingSeconds = 0.0;
    for (int pass = 1;; ++pass)
    {
        const auto label = pass == 1 ? inputName : inputName + " (pass " + juce::String (pass) + ")";
        auto run = renderPass (setup, { (float) trims.loudnessTrimDb, (float) trims.ceilingTrimDb }, label, progress);
        processingSeconds += run.result.wallSeconds;

        auto measured = trims;
        measured.integratedLufs = run.result.output.integratedLufs;
        measured.truePeakDbtp = run.result.output.truePeakDbtp;
        delivery.passes.push_back (measured);

        if (! delivered || bestPass (delivery.passes, delivery.goal) == delivery.passes.size() - 1)
        {
            delivered = std::move (run);
            delivery.deliveredPass = delivery.passes.size() - 1;
        }
        if (options.singlePass)
            break;
        if (pass == 1)
            if (auto reason = unreachableReason (measured, delivered->result.input, delivered->result.durationSeconds()))
            {
                delivery.reason = *reason;
                break;
            }
        const auto verdict = searchVerdict (delivery.passes, delivery.goal);
        if (verdict == SearchVerdict::flat)
        {
            const auto& nearest = delivery.passes[bestPass (delivery.passes, delivery.goal)];
            delivery.reachableLufs = nearest.integratedLufs;
            delivery.reason = reachableReason (nearest, delivery.goal);
        }
        if (verdict != SearchVerdict::goOn)
            break;
        const auto next = asHeld (nextTrims (delivery.passes, delivery.goal, parameters));
        if (next.loudnessTrimDb == trims.loudnessTrimDb && next.ceilingTrimDb == trims.ceilingTrimDb)
            break; // the same trims would render the same file again
        trims = next;
    }

    delivery.met = deliveryMet (delivery.passes[delivery.deliveredPass], delivery.goal);
    delivery.maxShortTermLufs = delivered->result.readouts.maxShortTermLufs;
    delivery.reason = reasonForMiss (delivery);
    auto result = std::move (delivered->result);
    result.wallSeconds = processingSeconds;
    delivered->files.commit();
    delivery.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    result.delivery = std::move (delivery);
    return result;
}
} // namespace tavrin::render
