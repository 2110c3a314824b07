#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

class TavrinQ7AudioProcessor;

namespace tavrin::render
{
using ParameterValues = std::vector<std::pair<juce::String, float>>;

// Sets parameters in plain units, in order, as a host would.
void applyParameterValues (TavrinQ7AudioProcessor& processor, const ParameterValues& values);

// The settings a render used: the preset named in the processor's state and every parameter.
struct ProcessorSettings
{
    juce::String preset;
    ParameterValues parameters; // all sixteen, in table order

    float valueOf (const juce::String& id, float fallback) const;
};

ProcessorSettings readSettings (TavrinQ7AudioProcessor& processor);

struct RenderOptions;

// The rate the processor runs at: 48 kHz, the model's own, or the file's with --native-rate.
double processingRateFor (const RenderOptions& options, double fileRate) noexcept;

// The processor as the options set it up: the session state, then the --set values.
std::unique_ptr<TavrinQ7AudioProcessor> makeProcessor (const RenderOptions& options, const juce::MemoryBlock* sessionState);
} // namespace tavrin::render
