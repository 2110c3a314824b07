#pragma once

#include "PresetOptions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace tavrin::render
{
struct RenderOptions
{
    bool showHelp = false;
    bool listParams = false;
    bool demo = false;
    int blockSize = 512;
    juce::String inputPath;
    juce::String outputPath;
    std::vector<std::pair<juce::String, float>> parameterValues; // --set ID=VALUE, in order
    PresetOptions presets;
};

// The program's arguments (argv[1] on) as strings. The framework's strings assume valid UTF-8
// and can read past the end of a malformed one, so an argument that is not valid UTF-8 is
// refused: returns nothing and sets `error`.
std::optional<juce::StringArray> argumentsFromCommandLine (int argc, const char* const* argv, juce::String& error);

// Parses the command line (without the program name). On failure returns nothing and sets
// `error` to a one-line message.
std::optional<RenderOptions> parseArguments (const juce::StringArray& args, juce::String& error);

juce::String usageText();

// One line per parameter: ID, range, step, default.
juce::String parameterListText();
} // namespace tavrin::render
