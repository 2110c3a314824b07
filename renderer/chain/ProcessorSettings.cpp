/*
 * Sets up the plug-in processor for a render and reads back what it ended with. The session state
 * is applied first and the explicit values after it, so those values override the state.
 */
#include "chain/ProcessorSettings.h"

#include "cli/RenderOptions.h"

#include "processor/ExternalParameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateIDs.h"

namespace tavrin::render
{
void applyParameterValues (TavrinQ7AudioProcessor& processor, const ParameterValues& values)
{
    for (const auto& [id, value] : values)
        if (auto* p = processor.getValueTreeState().getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
}

float ProcessorSettings::valueOf (const juce::String& id, float fallback) const
{
    // A linear search that returns the first match; the fallback covers ids absent from the
    // snapshot.
    for (const auto& [name, value] : parameters)
        if (name == id)
            return value;
    return fallback;
}

ProcessorSettings readSettings (TavrinQ7AudioProcessor& processor)
{
    auto& state = processor.getValueTreeState();
    ProcessorSettings s;
    s.preset = state.state.getProperty (IDs::currentPreset).toString();
    for (const auto& id : tavParamIDs)
        if (auto* value = state.getRawParameterValue (id))
            s.parameters.emplace_back (id, value->load());
    return s;
}

double processingRateFor (const RenderOptions& options, double fileRate) noexcept
{
    constexpr double kModelRate = 48000.0;
    return options.nativeRate ? fileRate : kModelRate;
}

std::unique_ptr<TavrinQ7AudioProcessor> makeProcessor (const RenderOptions& options, const juce::MemoryBlock* sessionState)
{
    auto processor = std::make_unique<TavrinQ7AudioProcessor>();
    if (sessionState != nullptr)
        processor->setStateInformation (sessionState->getData(), (int) sessionState->getSize());
    applyParameterValues (*processor, options.parameterValues);
    return processor;
}
} // namespace tavrin::render
