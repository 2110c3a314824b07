#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace tavrin::render
{
// A named delivery standard: its loudness target and true-peak ceiling, and the short-term
// loudness it allows at most where it sets one (checked after delivery, not steered by).
struct DeliveryStandard
{
    const char* name;  // as given to --standard
    const char* title; // as reports name it
    double targetLufs;
    double ceilingDbtp;
    std::optional<double> maxShortTermLufs;
    const char* note;
};

const std::vector<DeliveryStandard>& deliveryStandards();

// The standard called `name` (either its name or its title, in any case), or nullptr.
const DeliveryStandard* findStandard (const juce::String& name);

// The names --standard takes, for an error message: "ebu-r128, ebu-r128-s1, ...".
juce::String standardNames();

// --list-standards: one line per standard.
juce::String standardListText();
} // namespace tavrin::render
