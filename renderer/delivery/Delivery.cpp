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

RenderResult deliver (StereoSource& source, const juce::String& inputName, bool inputLossy, const RenderTargets& targets,
                      const RenderOptions& options, const juce::MemoryBlock* sessionState, Progress& progress,
                      const MediaTags& tags)
{
    PassSetup setup { source, inputName, inputLossy, targets, options, sessionState };
    setup.tags = tags;

    // The goal: the command line's, else the loudness target and ceiling in force.
    const auto parameters = goalInForce (readSettings (*makeProcessor (options, sessionState)));
    DeliveryOutcome delivery;
    delivery.singlePass = options.singlePass;
    delivery.goal.targetLufs = options.targetLufs.value_or (parameters.targetLufs);
    delivery.goal.ceilingDbtp = options.ceilingDbtp.value_or (parameters.ceilingDbtp);
    setup.plotTargetLufs = delivery.goal.targetLufs;

    auto trims = asHeld (options.singlePass ? DeliveryPass {} : firstTrims (delivery.goal, parameters));
    const int passLimit = options.singlePass ? 1 : kMaxPasses;
    std::optional<PassRun> delivered;
    double wallSeconds = 0.0;
    for (int pass = 1; pass <= passLimit; ++pass)
    {
        const auto label = pass == 1 ? inputName : inputName + " (pass " + juce::String (pass) + ")";
        auto run = renderPass (setup, { (float) trims.loudnessTrimDb, (float) trims.ceilingTrimDb }, label, progress);
        wallSeconds += run.result.wallSeconds;

        auto measured = trims;
        measured.integratedLufs = run.result.output.integratedLufs;
        measured.truePeakDbtp = run.result.output.truePeakDbtp;
        delivery.passes.push_back (measured);

        if (! delivered || bestPass (delivery.passes, delivery.goal) == delivery.passes.size() - 1)
        {
            delivered = std::move (run);
            delivery.deliveredPass = delivery.passes.size() - 1;
        }
        if (deliveryMet (measured, delivery.goal))
            break;
        if (pass == 1)
            if (auto reason = unreachableReason (measured, delivered->result.input, delivered->result.durationSeconds()))
            {
                delivery.reason = *reason;
                break;
            }
        if (pass == passLimit)
            break;
        const auto next = asHeld (nextTrims (delivery.passes, delivery.goal, parameters));
        if (next.loudnessTrimDb == trims.loudnessTrimDb && next.ceilingTrimDb == trims.ceilingTrimDb)
            break; // the same trims would render the same file again
        trims = next;
    }

    delivery.met = deliveryMet (delivery.passes[delivery.deliveredPass], delivery.goal);
    delivery.reason = reasonForMiss (delivery);
    auto result = std::move (delivered->result);
    result.wallSeconds = wallSeconds;
    result.delivery = std::move (delivery);
    delivered->files.commit();
    return result;
}
} // namespace tavrin::render
