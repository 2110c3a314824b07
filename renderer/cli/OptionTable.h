#pragma once

#include "cli/RenderOptions.h"

#include <vector>

namespace tavrin::render
{
// What a command line does: render one file, a batch (-o DIR), a stream (- as the input or the
// output) or the demo programme. Each option says in which of them it means something.
enum Mode : unsigned
{
    kFileMode = 1,
    kBatchMode = 2,
    kStreamMode = 4,
    kDemoMode = 8,
    kEveryMode = kFileMode | kBatchMode | kStreamMode | kDemoMode,
    kFileModes = kFileMode | kBatchMode | kDemoMode // whole files, rendered in delivery passes
};

// Sets what an option asks for from its value (empty for an option without one); false, with a
// one-line `error`, for a bad value.
using OptionSetter = bool (*) (RenderOptions& options, const juce::String& name, const juce::String& value, juce::String& error);

// One row of the option table: how it is parsed, where it means something, how --help shows it.
struct OptionSpec
{
    const char* name;      // nullptr: a further help row for the option above it in another section
    const char* alias;     // "-q" for "--quiet"
    bool takesValue;
    OptionSetter set;
    unsigned modes;        // where it means something
    const char* refusal;   // the message when given elsewhere; nullptr: "<name> is for <purpose>, not <mode>"
    const char* purpose;
    int section;           // index into the help's sections
    const char* synopsis;  // the help row's left column; nullptr: described by another row
    const char* help;      // lines after the first are indented under it
};

// Every row of the table, in the order --help shows them.
std::vector<const OptionSpec*> allOptions();

// The option named on the command line (name or alias), or nullptr.
const OptionSpec* findOption (const juce::String& name);

// "--jobs is for batches (-o DIR), not --demo": why an option is refused in this mode.
juce::String refusalFor (const OptionSpec& option, Mode mode);

juce::String usageText();

// --list-params: one line per parameter: ID, range, step, default.
juce::String parameterListText();
} // namespace tavrin::render
