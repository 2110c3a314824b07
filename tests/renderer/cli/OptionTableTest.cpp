/*
 * Tests the command-line table through parseArguments and usageText. They check that each mode
 * (single file, batch with -o, --demo, stream with '-') refuses options that mean nothing there.
 * Each refusal must start with the expected one-line message. They also check that --align and
 * --no-align set one value, with files aligned and streams not by default. Lastly, every named
 * entry of allOptions must appear in the help text.
 */
#include "cli/OptionTable.h"

#include <gtest/gtest.h>

using namespace tavrin::render;

namespace
{
std::optional<RenderOptions> parse (const juce::StringArray& args, juce::String& error)
{
    return parseArguments (args, error);
}
} // namespace

// Each mode refuses the options that mean nothing in it, in one line naming both sides; the
// options it takes still parse.
TEST (OptionTable, ModesRefuseWhatMeansNothingThere)
{
    struct Case
    {
        juce::StringArray args;
        // Messages are matched by prefix, so a refusal may add detail after the expected words.
        const char* error; // nullptr: accepted
    };
    const Case cases[] = {
        { { "--jobs", "2", "in.wav", "out.wav" }, "--jobs is for batches (-o DIR), not a single file" },
        { { "--jobs", "2", "--demo" }, "--jobs is for batches (-o DIR), not --demo" },
        { { "--jobs", "2", "-", "-" }, "--jobs is for batches (-o DIR), not a stream (-)" },
        { { "--jobs", "2", "-o", "dir", "in.wav" }, nullptr },
        { { "--stream", "1", "--demo" }, "--stream is for input files, not --demo" },
        { { "--stream", "1", "-", "-" }, "--stream is for input files, not a stream (-)" },
        { { "--stream", "1", "-o", "dir", "in.mkv" }, nullptr },
        { { "--single-pass", "-", "-" }, "--single-pass is for files (a stream always runs one pass), not a stream (-)" },
        { { "--target", "-16", "-", "-" }, "a stream runs one pass, as the plug-in" },
        { { "--plot", "p.png", "-", "-" }, "--plot is for files: a stream draws no plot" },
        { { "--rate", "48000", "in.wav", "out.wav" }, "--raw, --rate and --channels are for streams" },
        { { "--demo", "-o", "dir" }, "--demo writes one file: give its path instead of -o" },
        { { "--align", "--no-align", "in.wav", "out.wav" }, "--align and --no-align cannot be combined" },
        { { "--no-align", "--align", "-", "-" }, "--align and --no-align cannot be combined" },
        { { "--raw", "s16le", "--rate", "48000", "--channels", "2", "-", "-" }, nullptr },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        const auto options = parse (c.args, error);
        const auto name = c.args.joinIntoString (" ");
        if (c.error == nullptr)
            EXPECT_TRUE (options.has_value()) << name << ": " << error;
        else
        {
            EXPECT_FALSE (options.has_value()) << name;
            EXPECT_TRUE (error.startsWith (c.error)) << name << ": " << error;
        }
    }
}

// --align and --no-align are one setting that every mode honours; unset, files are aligned and
// streams are not.
TEST (OptionTable, AlignmentIsOneSetting)
{
    struct Case
    {
        juce::StringArray args;
        bool file, stream;
    };
    // The last case shows that repeating the same flag is accepted; only --align together with
    // --no-align is refused.
    const Case cases[] = {
        { { "in.wav", "out.wav" }, true, false },
        { { "--align", "in.wav", "out.wav" }, true, true },
        { { "--no-align", "-", "-" }, false, false },
        { { "--align", "--align", "-", "-" }, true, true },
    };
    for (const auto& c : cases)
    {
        juce::String error;
        const auto options = parse (c.args, error);
        ASSERT_TRUE (options.has_value()) << error;
        // alignsFile and alignsStream report the same setting as it applies to each mode, so one
        // option can give different defaults.
        EXPECT_EQ (options->alignsFile(), c.file) << c.args.joinIntoString (" ");
        EXPECT_EQ (options->alignsStream(), c.stream) << c.args.joinIntoString (" ");
    }
}

// Every option the parser takes is shown in --help (a row may describe several, as --raw's does
// for --rate and --channels).
TEST (OptionTable, HelpShowsEveryOption)
{
    const auto help = usageText();
    for (const auto* option : allOptions())
    {
        // Entries without a name are skipped, because there is nothing to look for in the help
        // text.
        if (option->name == nullptr)
            continue;
        const juce::String name (option->name);
        // Accepts a name that starts an indented row ("  --raw") or one that appears inside a row
        // between spaces, as --rate and --channels do in --raw's row.
        EXPECT_TRUE (help.contains ("  " + name) || help.contains (" " + name + " ")) << name << " is not in --help";
    }
}
