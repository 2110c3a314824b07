/*
 * Turns argument strings into RenderOptions: each argument is looked up in the option table and
 * its setter fills the options, and other arguments become paths. Informational commands return
 * before any path checks; otherwise takePaths places the paths by mode and checkMode refuses
 * options the table marks as meaningless in that mode, then checks rules across options. The mode
 * is derived from the filled options with the precedence demo, batch, stream, file.
 */
#include "cli/RenderOptions.h"

#include "cli/OptionTable.h"
#include "output/LossyFormat.h"
#include "output/OutputPaths.h"
#include "processor/Utf8.h"

#include <cstring>

namespace tavrin::render
{
namespace
{
constexpr const char* kDefaultDemoOutput = "tavrinq7s-demo.wav";

Mode modeOf (const RenderOptions& o)
{
    // Demo wins even with "-" as its output, so takePaths can refuse that with a demo-specific
    // message.
    return o.demo ? kDemoMode : o.isBatch() ? kBatchMode : o.isStream() ? kStreamMode : kFileMode;
}

// The paths for the mode: the demo's output, a batch's inputs, or INPUT OUTPUT.
bool takePaths (RenderOptions& o, const juce::StringArray& positional, juce::String& error)
{
    if (o.demo)
    {
        if (o.isBatch())
            error = "--demo writes one file: give its path instead of -o";
        else if (positional.size() > 1)
            error = "--demo takes at most one output path";
        else
        {
            // Set before the stream check, because isStream() reads outputPath.
            o.outputPath = positional.isEmpty() ? juce::String (kDefaultDemoOutput) : positional[0];
            if (o.isStream())
                error = "--demo writes a file, not a stream";
        }
    }
    else if (o.manifestPath.isNotEmpty())
    {
        if (o.outputFolder.isNotEmpty())
            error = "-o and --manifest cannot be combined: the manifest names each output";
        else if (! positional.isEmpty())
            error = "--manifest names the inputs: give no input paths";
        else if (o.outputFormat.isNotEmpty())
            error = "--format is for -o DIR: a manifest's output names decide the format";
    }
    else if (o.isBatch())
    {
        // Set before the check below, because isStream() reads inputPaths.
        o.inputPaths = positional;
        if (positional.isEmpty())
            error = "missing input paths (see --help)";
        else if (o.isStream())
            error = "a stream is one input: - cannot be part of a batch";
    }
    else if (positional.size() != 2)
        error = positional.isEmpty() ? "missing input and output paths (see --help)"
                                     : (positional.size() == 1 ? "missing output path (see --help)"
                                                               : "too many paths: expected INPUT OUTPUT, or -o DIR INPUT...");
    else
    {
        o.inputPaths.add (positional[0]);
        o.outputPath = positional[1];
    }
    return error.isEmpty();
}

// A lossy output, or a manifest whose lossy rows take the bitrate.
bool takesBitrate (const RenderOptions& o)
{
    // A manifest's rows choose their own formats, so --bitrate is always accepted with one.
    if (o.manifestPath.isNotEmpty())
        return true;
    // In a batch the path only carries the --format extension, for lossyFormatFor to judge.
    const auto output = o.isBatch() ? juce::File ("/a." + o.outputFormat) : resolvePath (o.outputPath);
    return lossyFormatFor (output) != nullptr;
}

// Options that mean nothing in this mode, and values the mode cannot take.
bool checkMode (const RenderOptions& o, const std::vector<const OptionSpec*>& given, juce::String& error)
{
    const auto mode = modeOf (o);
    // Checked in command-line order; the first option outside the mode gives the refusal.
    for (const auto* option : given)
        if ((option->modes & mode) == 0)
        {
            error = refusalFor (*option, mode);
            return false;
        }
    // Only the first failing rule sets the error, in this order.
    if (o.bitrateKbps && ! takesBitrate (o))
        error = "--bitrate needs a lossy output: " + lossyExtensions();
    else if (mode == kStreamMode && o.raw.has_value() != (o.rawRate > 0.0 && o.rawChannels > 0))
        error = o.raw ? "--raw needs --rate and --channels" : "--rate and --channels need --raw";
    else if (mode == kStreamMode && (o.meterLogPath == "-" || (o.outputPath == "-" && o.reportPath == "-")))
        error = juce::String (o.meterLogPath == "-" ? "--meter-log -" : "--report -")
                + " is refused: stdout carries the audio of a stream";
    else if (mode == kStreamMode && o.outputPath != "-" && ! o.raw && ! o.outputPath.endsWithIgnoreCase (".wav"))
        error = "a stream writes WAV (or raw PCM with --raw): give - or a .wav output";
    return error.isEmpty();
}
} // namespace

std::optional<juce::StringArray> argumentsFromCommandLine (int argc, const char* const* argv, juce::String& error)
{
    juce::StringArray args;
    // Starts at 1 to skip the program name; the message numbers arguments as argv does.
    for (int i = 1; i < argc; ++i)
    {
        if (! isWellFormedUtf8 (argv[i], std::strlen (argv[i])))
        {
            error = "argument " + juce::String (i) + " is not valid UTF-8";
            return std::nullopt;
        }
        args.add (juce::String::fromUTF8 (argv[i]));
    }
    return args;
}

std::optional<RenderOptions> parseArguments (const juce::StringArray& args, juce::String& error)
{
    RenderOptions o;
    juce::StringArray positional;
    std::vector<const OptionSpec*> given;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        const auto* option = findOption (a);
        if (option == nullptr)
        {
            // A lone "-" is a path meaning stdin or stdout; any other unknown dash-word is
            // refused.
            if (a.startsWith ("-") && a != "-")
            {
                error = "unknown option \"" + a + "\" (see --help)";
                return std::nullopt;
            }
            positional.add (a);
            continue;
        }
        if (option->takesValue && i + 1 >= args.size())
        {
            error = a + " needs a value";
            return std::nullopt;
        }
        // ++i consumes the next argument as the value without looking it up, so a value such as
        // "-3" is not taken for an option.
        if (! option->set (o, a, option->takesValue ? args[++i] : juce::String(), error))
            return std::nullopt;
        given.push_back (option);
    }

    // Informational commands skip every path and mode check, so options given with them are
    // neither used nor refused.
    if (o.showHelp || o.listParams || o.listStandards || o.presets.listPresets || o.presets.printState)
        return o;
    if (o.singlePass && (o.targetLufs || o.ceilingDbtp))
    {
        error = "--target and --ceiling need delivery passes: drop --single-pass";
        return std::nullopt;
    }
    // Here the paths are folders to read, and no mode check applies.
    if (o.summarize)
    {
        o.inputPaths = positional;
        if (positional.isEmpty())
            error = "--summarize needs the folders to read (see --help)";
        return error.isEmpty() ? std::optional<RenderOptions> (o) : std::nullopt;
    }
    // A bare --save-state needs no paths; isSessionCommand treats it as a session command.
    if (positional.isEmpty() && ! o.demo && ! o.isBatch() && o.presets.saveStateFile.isNotEmpty())
        return o;
    // takePaths must run first: modeOf reads the paths it sets.
    if (! takePaths (o, positional, error) || ! checkMode (o, given, error))
        return std::nullopt;
    return o;
}

} // namespace tavrin::render
