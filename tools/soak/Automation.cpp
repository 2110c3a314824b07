/*
 * Moves the processor's parameters from a seeded random source, once per call to step. step walks
 * the external parameter table and sometimes toggles bypass, setting both the processor's flag and
 * its state tree; outputBound reads the live ceiling and master values back.
 */
#include "Automation.h"

#include "processor/ExternalParameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateIDs.h"

namespace tavrin::soak
{
Automation::Automation (TavrinQ7AudioProcessor& p, juce::int64 seed) : processor (p), random (seed) {}

void Automation::step()
{
    auto& state = processor.getValueTreeState();
    // Each parameter draws one number to decide whether it moves, and a second only when it does,
    // so reordering these draws changes the run a seed gives.
    for (size_t i = 0; i < (size_t) kNumExternalParams; ++i)
    {
        auto* param = state.getParameter (tavParamIDs[i]);
        const bool isSwitch = tavParamType[i] == switchParam;
        const bool isCodec = tavParamIDs[i] == "CODEC";
        const float chance = isCodec ? 0.05f : (isSwitch ? 0.02f : 0.5f);
        if (random.nextFloat() >= chance)
            continue;
        const float value = isSwitch ? (param->getValue() < 0.5f ? 1.0f : 0.0f) : random.nextFloat();
        param->setValueNotifyingHost (value);
    }

    if (random.nextInt (400) == 0)
    {
        bypassed = ! bypassed;
        processor.bypassed.store (bypassed);
        state.state.setProperty (IDs::bypassToggle, bypassed, nullptr);
    }
}

float Automation::outputBound() const noexcept
{
    auto& state = processor.getValueTreeState();
    const float ceilingDb = state.getRawParameterValue ("True Peak dBFS")->load();
    const float masterDb = state.getRawParameterValue ("Master Out")->load();
    return dbToGain (ceilingDb) * dbToGain (masterDb);
}
} // namespace tavrin::soak
