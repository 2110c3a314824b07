/*
 * Turns the tool's command line into a RenderOptions value and supplies the help and
 * parameter-list texts. argumentsFromCommandLine converts argv to strings after checking each for
 * valid UTF-8, and parseArguments then reads them in a single pass. Options are matched by name:
 * whole-number options go through a range table, session options are handed to parsePresetOption,
 * and anything else is kept as a positional path. After the loop the paths are assigned by mode
 * (demo, batch with -o, or a single INPUT OUTPUT) and the combination is validated, stream rules
 * included. Every failure returns nothing and leaves a one-line message in error.
 */
#include "RenderOptions.h"

#include "LossyFormat.h"
#include "processor/ExternalParameters.h"
#include "processor/Utf8.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavrin::render
{
namespace
{
// Upper bounds for the whole-number options, which kWholeNumberOptions pairs with a lower bound;
// the error messages quote them.
constexpr int kMaxBlockSize = 1 << 16;
constexpr int kMaxJobs = 256;
constexpr int kMaxStream = 999;
constexpr int kMinKbps = 6, kMaxKbps = 512;
constexpr int kMinRawRate = 1000, kMaxRawRate = 768000;
// --target and --ceiling accept decimals, but their error messages print these bounds cast to int.
constexpr double kMinTargetLufs = -50.0, kMaxTargetLufs = -5.0;
constexpr double kMinCeilingDbtp = -20.0, kMaxCeilingDbtp = 0.0;
constexpr const char* kDefaultDemoOutput = "tavrinq7s-demo.wav";

// Linear search with an exact, case-sensitive match. The index also selects the range, type and
// default in the parallel tables; -1 means no such ID.
int findParameter (const juce::String& id)
{
    for (int i = 0; i < kNumExternalParams; ++i)
        if (tavParamIDs[(size_t) i] == id)
            return i;
    return -1;
}

// Every ID is quoted and comma-separated for the unknown-parameter message, so IDs containing
// spaces stay readable.
juce::String validIds()
{
    juce::StringArray ids;
    for (const auto& id : tavParamIDs)
        ids.add ("\"" + id + "\"");
    return ids.joinIntoString (", ");
}

// Accepts only text that strtod consumes completely after trimming, and only finite values: " 12 "
// gives 12 and "1e3" gives 1000, while "12dB", "" and "inf" give nothing.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    if (end == utf8.c_str() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// The options that take a whole number, and its range.
struct WholeNumberOption
{
    const char* name;
    // Inclusive bounds, compared against the parsed double before it is cast to int.
    int least, most;
};
// Looked up by exact option name. --bitrate also accepts a trailing k, which parseArguments strips
// before parsing.
constexpr WholeNumberOption kWholeNumberOptions[] = {
    { "--block", 1, kMaxBlockSize }, { "--jobs", 1, kMaxJobs },         { "--stream", 0, kMaxStream },
    { "--bitrate", kMinKbps, kMaxKbps }, { "--rate", kMinRawRate, kMaxRawRate }, { "--channels", 1, 2 },
};

const WholeNumberOption* wholeNumberOption (const juce::String& name)
{
    for (const auto& option : kWholeNumberOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

// What a stream ("-" as input or output) can and cannot do.
bool checkStreamOptions (const RenderOptions& o, juce::String& error)
{
    // Outside a stream the raw-PCM options are refused outright; rate and channels count as given
    // when above zero. The result is true only when error is empty.
    if (! o.isStream())
    {
        if (o.raw || o.rawRate > 0.0 || o.rawChannels > 0)
            error = "--raw, --rate and --channels are for streams: use - as the input or the output";
        return error.isEmpty();
    }
    const bool toStdout = o.outputPath == "-";
    // --raw needs both --rate and --channels, and they need it: --raw s16le --rate 44100 fails
    // with the first message, --rate 44100 --channels 2 alone with the second.
    if (o.raw.has_value() != (o.rawRate > 0.0 && o.rawChannels > 0))
        error = o.raw ? "--raw needs --rate and --channels" : "--rate and --channels need --raw";
    else if (o.targetLufs || o.ceilingDbtp)
        error = "a stream runs one pass, as the plug-in: --target and --ceiling need delivery passes on a file";
    else if (o.plotPath.isNotEmpty())
        error = "--plot is for files: a stream draws no plot";
    else if (o.meterLogPath == "-" || (toStdout && o.reportPath == "-"))
        error = juce::String (o.meterLogPath == "-" ? "--meter-log -" : "--report -")
                + " is refused: stdout carries the audio of a stream";
    else if (! toStdout && ! o.raw && ! o.outputPath.endsWithIgnoreCase (".wav"))
        error = "a stream writes WAV (or raw PCM with --raw): give - or a .wav output";
    return error.isEmpty();
}

// Two decimals, then trailing zeros and a bare point removed: 20.00 gives 20, 0.50 gives 0.5, and
// -40.25 is unchanged.
juce::String formatValue (float v)
{
    return juce::String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace

// Skips argv[0]. Each argument is checked with its byte length before conversion, and the first
// bad one stops the conversion, reported by its index in argv.
std::optional<juce::StringArray> argumentsFromCommandLine (int argc, const char* const* argv, juce::String& error)
{
    juce::StringArray args;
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

// Options may appear anywhere among the paths. A later value of most options overwrites an earlier
// one; --set accumulates in order, and parsePresetOption refuses a session option given twice.
std::optional<RenderOptions> parseArguments (const juce::StringArray& args, juce::String& error)
{
    RenderOptions o;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Takes the next argument even if it starts with -, advancing i past it; only running off
        // the end fails. Each caller decides whether an empty value is acceptable.
        auto needValue = [&] (const juce::String& option) -> std::optional<juce::String> {
            if (i + 1 >= args.size())
            {
                error = option + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };

        if (a == "-h" || a == "--help")
            o.showHelp = true;
        else if (a == "--list-params")
            o.listParams = true;
        else if (a == "--demo")
            o.demo = true;
        else if (const auto* option = wholeNumberOption (a))
        {
            // --bitrate 128k is read as 128; the k may be either case and is dropped before
            // parsing.
            const bool kbps = a == "--bitrate";
            auto v = needValue (a);
            if (! v)
                return std::nullopt;
            const auto n = parseNumber (kbps && v->endsWithIgnoreCase ("k") ? v->dropLastCharacters (1) : *v);
            // The value must be integral and within the inclusive range: --jobs 2.5 and --block 0
            // fail, and --block 65536 is the largest block accepted.
            if (! n || *n != std::floor (*n) || *n < option->least || *n > option->most)
            {
                error = a + " must be a whole number from " + juce::String (option->least) + " to "
                        + juce::String (option->most) + (kbps ? " (kbps, e.g. 128k)" : "") + ", got \"" + *v + "\"";
                return std::nullopt;
            }
            // The cast is exact because the value was checked as integral and within int-sized
            // bounds; the option name then selects the field assigned.
            const int value = (int) *n;
            if (kbps)
                o.bitrateKbps = value;
            else if (a == "--rate")
                o.rawRate = value;
            else
                (a == "--block" ? o.blockSize : a == "--jobs" ? o.jobs : a == "--stream" ? o.audioStream : o.rawChannels) = value;
        }
        else if (a == "--set")
        {
            auto v = needValue (a);
            if (! v)
                return std::nullopt;
            // Only the presence of '=' is checked here; an empty ID or value fails in the checks
            // below.
            if (! v->containsChar ('='))
            {
                error = "--set expects ID=VALUE, got \"" + *v + "\"";
                return std::nullopt;
            }
            // Splits at the first '=', and only the ID is trimmed, so a quoted ID with spaces
            // works, e.g. "Freeze Gate Threshold=-40".
            const auto id = v->upToFirstOccurrenceOf ("=", false, false).trim();
            const auto valueText = v->fromFirstOccurrenceOf ("=", false, false);
            const int index = findParameter (id);
            if (index < 0)
            {
                error = "unknown parameter \"" + id + "\"; valid IDs: " + validIds();
                return std::nullopt;
            }
            const auto value = parseNumber (valueText);
            if (! value)
            {
                error = "value for \"" + id + "\" is not a number: \"" + valueText + "\"";
                return std::nullopt;
            }
            // The range check uses the parameter's start and end in plain units. The value is
            // stored as a float in command-line order, and applySessionOptions applies these after
            // any state or preset.
            const auto& range = tavParamRanges[(size_t) index];
            if (*value < range.start || *value > range.end)
            {
                error = "value " + valueText.trim() + " for \"" + id + "\" is outside its range "
                        + formatValue (range.start) + " to " + formatValue (range.end);
                return std::nullopt;
            }
            o.parameterValues.emplace_back (id, (float) *value);
        }
        else if (a == "--target" || a == "--ceiling")
        {
            auto v = needValue (a);
            if (! v)
                return std::nullopt;
            // --target and --ceiling share parsing and differ only in their bounds and unit; each
            // bound is inclusive.
            const bool isTarget = a == "--target";
            const double low = isTarget ? kMinTargetLufs : kMinCeilingDbtp;
            const double high = isTarget ? kMaxTargetLufs : kMaxCeilingDbtp;
            const auto n = parseNumber (*v);
            if (! n || *n < low || *n > high)
            {
                error = a + " must be a number from " + juce::String ((int) low) + " to " + juce::String ((int) high)
                        + (isTarget ? " LUFS" : " dBTP") + ", got \"" + *v + "\"";
                return std::nullopt;
            }
            (isTarget ? o.targetLufs : o.ceilingDbtp) = *n;
        }
        else if (a == "--single-pass")
            o.singlePass = true;
        else if (a == "--native-rate")
            o.nativeRate = true;
        else if (a == "--no-align")
            o.align = false;
        else if (a == "--align")
            o.alignStream = true;
        else if (a == "--raw")
        {
            auto v = needValue (a);
            if (! v)
                return std::nullopt;
            // An unknown encoding name leaves raw empty, which fails here.
            o.raw = rawEncodingNamed (*v);
            if (! o.raw)
            {
                error = "--raw must be s16le, s24le or f32le, got \"" + *v + "\"";
                return std::nullopt;
            }
        }
        else if (a == "-q" || a == "--quiet")
            o.quiet = true;
        else if (a == "--bits")
        {
            auto v = needValue (a);
            if (! v)
                return std::nullopt;
            // Matches exactly, so "32" without the f and "24bit" both fail.
            if (*v == "16")
                o.bitDepth = BitDepth::int16;
            else if (*v == "24")
                o.bitDepth = BitDepth::int24;
            else if (*v == "32f")
                o.bitDepth = BitDepth::float32;
            else
            {
                error = "--bits must be 16, 24 or 32f, got \"" + *v + "\"";
                return std::nullopt;
            }
        }
        else if (a == "--report" || a == "--meter-log" || a == "--plot" || a == "-o")
        {
            auto v = needValue (a);
            if (! v)
                return std::nullopt;
            // An empty value is refused for these four paths, while the other value options leave
            // empty text to their own checks.
            if (v->isEmpty())
            {
                error = a + " needs a non-empty value";
                return std::nullopt;
            }
            auto& target = a == "--report" ? o.reportPath
                         : a == "--meter-log" ? o.meterLogPath
                         : a == "--plot" ? o.plotPath : o.outputFolder;
            target = *v;
        }
        else if (const auto r = parsePresetOption (args, i, o.presets, error); r != OptionResult::notHandled)
        {
            if (r == OptionResult::failed)
                return std::nullopt;
        }
        else if (a.startsWith ("-") && a != "-")
        {
            error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
        else
            positional.add (a);
    }

    // Help, listing and printing return before any path or mode checks, so they need no INPUT or
    // OUTPUT.
    if (o.showHelp || o.listParams || o.presets.listPresets || o.presets.printState)
        return o;
    // Checked before the mode is chosen, so it applies to every mode that needs delivery passes.
    if (o.singlePass && (o.targetLufs || o.ceilingDbtp))
    {
        error = "--target and --ceiling need delivery passes: drop --single-pass";
        return std::nullopt;
    }
    // --save-state with no paths, no --demo and no -o is a session-only command and returns
    // without any output or stream checks.
    if (positional.isEmpty() && ! o.demo && ! o.isBatch() && o.presets.saveStateFile.isNotEmpty())
        return o;
    // The output path is resolved against the working directory only to find a lossy format by its
    // extension; a --bitrate with an output such as .wav fails.
    const auto checkBitrate = [&o, &error] {
        if (o.bitrateKbps && lossyFormatFor (juce::File::getCurrentWorkingDirectory().getChildFile (o.outputPath)) == nullptr)
        {
            error = "--bitrate needs a lossy output: " + lossyExtensions();
            return false;
        }
        return true;
    };

    // Demo takes zero or one positional path, defaulting to kDefaultDemoOutput, and the output
    // must be a file rather than -.
    if (o.demo)
    {
        if (o.isBatch())
        {
            error = "--demo writes one file: give its path instead of -o";
            return std::nullopt;
        }
        if (positional.size() > 1)
        {
            error = "--demo takes at most one output path";
            return std::nullopt;
        }
        o.outputPath = positional.isEmpty() ? juce::String (kDefaultDemoOutput) : positional[0];
        if (o.isStream())
        {
            error = "--demo writes a file, not a stream";
            return std::nullopt;
        }
        return checkBitrate() && checkStreamOptions (o, error) ? std::optional (o) : std::nullopt;
    }

    // Batch treats every positional path as an input; a - among them is refused because a stream
    // is a single input.
    if (o.isBatch())
    {
        if (positional.isEmpty())
        {
            error = "missing input paths (see --help)";
            return std::nullopt;
        }
        o.inputPaths = positional;
        if (o.isStream())
        {
            error = "a stream is one input: - cannot be part of a batch";
            return std::nullopt;
        }
        return checkBitrate() && checkStreamOptions (o, error) ? std::optional (o) : std::nullopt;
    }

    // A single render needs exactly INPUT OUTPUT; the message names what is missing or reports too
    // many paths.
    if (positional.size() != 2)
    {
        error = positional.isEmpty() ? "missing input and output paths (see --help)"
                                     : (positional.size() == 1 ? "missing output path (see --help)"
                                                               : "too many paths: expected INPUT OUTPUT, or -o DIR INPUT...");
        return std::nullopt;
    }
    o.inputPaths.add (positional[0]);
    o.outputPath = positional[1];
    if (! checkBitrate() || ! checkStreamOptions (o, error))
        return std::nullopt;
    return o;
}

// The demo default and the session section come from the same constant and function the parser
// uses.
juce::String usageText()
{
    return juce::String (
        "Usage:\n"
        "  tavrinq7s-render [options] INPUT OUTPUT        process an audio file\n"
        "  tavrinq7s-render [options] -o DIR INPUT...     process several files into DIR\n"
        "  tavrinq7s-render [options] --demo [OUTPUT]     render the built-in demo programme\n"
        "                                                 (default output: ")
        + kDefaultDemoOutput + ")\n"
        "  tavrinq7s-render [options] - -                 stream: WAV on stdin, processed WAV on\n"
        "                                                 stdout (either may be a file)\n"
        "\n"
        "INPUT may be any audio file, or video with an audio track, that FFmpeg's libraries decode\n"
        "(WAV, AIFF and FLAC are read bit-exact). Mono runs as L = R and is written back as mono;\n"
        "more channels are mixed down to stereo. OUTPUT is WAV, AIFF, FLAC, MP3 (.mp3), AAC (.m4a,\n"
        ".aac), Opus (.opus) or Ogg Vorbis (.ogg) by its extension, at the input's sample rate\n"
        "(Opus: 48 kHz) and length, time-aligned with the input. Tags (title, artist, album,\n"
        "comment) are copied to WAV and lossy outputs.\n"
        "\n"
        "Delivery (the default):\n"
        "  Each pass is measured (integrated loudness and true peak, BS.1770) and the file is\n"
        "  rendered again with a corrected loudness target and ceiling, until it lies within\n"
        "  0.1 LU of the target with its true peak at least 0.05 dB under the ceiling (at most\n"
        "  4 passes). A lossy output is measured decoded, after encoding. The parameters and the\n"
        "  session state are not changed.\n"
        "  --target LUFS       delivery loudness, -50 to -5 (default: \"LUFS Target\" in force)\n"
        "  --ceiling DBTP      delivery true-peak ceiling, -20 to 0 (default: \"True Peak dBFS\")\n"
        "  --single-pass       one pass: exactly what the plug-in produces, no correction\n"
        "\n"
        "Processing:\n"
        "  --set ID=VALUE      set a parameter in plain units, e.g. --set Drive=20 or\n"
        "                      --set \"Freeze Gate Threshold=-40\" (repeatable)\n"
        "  --native-rate       run the processor at the file's rate instead of converting to\n"
        "                      48 kHz and back (as a host at that rate would)\n"
        "  --no-align          keep the processor's delay (the raw host output, tail cut off).\n"
        "                      Alignment removes the 1378 samples the plug-in reports as its\n"
        "                      latency: broadband noise lines up there, 500-1000 Hz within 5\n"
        "                      samples. Speech comes out about 43 samples later, 40-120 Hz about\n"
        "                      170 later (the crossover delays low bands more); 160-640 Hz and\n"
        "                      2-10 kHz come out inverted (the crossover's phase rotation)\n"
        "  --block N           samples per processing block (default 512)\n"
        "\n"
        "Output:\n"
        "  --bits 16|24|32f    output sample format (default: the input's where the format\n"
        "                      allows, else 24); 16-bit output is dithered; 32f is WAV only\n"
        "  --bitrate KBPS      lossy output bitrate, e.g. 128k (default: MP3 192k, AAC 160k,\n"
        "                      Opus 128k, Vorbis 160k)\n"
        "  --stream N          read the input's audio stream N (0 the first; default: the first)\n"
        "  -o DIR              batch: write each processed input into DIR under its own name\n"
        "                      (inputs other than WAV, AIFF and FLAC become .wav)\n"
        "  --jobs N            batch: render N files at once (default: one per core)\n"
        "  --report FILE|-     write a JSON report (loudness of input and output, readouts,\n"
        "                      settings, speed); without it a short summary goes to stderr\n"
        "  --meter-log FILE    write the processor's meters as CSV, one row per 100 ms\n"
        "  --plot FILE.png     draw loudness, gain reduction and freeze gate over time\n"
        "                      (with -o, --meter-log and --plot name folders)\n"
        "  -q, --quiet         no progress bar and no summary\n"
        "\n"
        "Streams (- as input or output): one pass, as the plug-in, block by block:\n"
        "  --align             drop the path delay (1378 samples at 48 kHz) from the start;\n"
        "                      the tail is flushed with silence at the end either way\n"
        "  --raw s16le|s24le|f32le --rate R --channels C\n"
        "                      headerless PCM in and out instead of WAV\n"
        "  --meter-log FILE    written and flushed row by row while the stream runs\n"
        "\n"
        "  --list-params       list the parameters with range, step and default\n"
        "  --demo              process the built-in demo programme (about 30 s)\n"
        "  -h, --help          show this help\n"

        + presetUsageText()
        + "\n"
          "Exit status: 0 done; 1 a render failed; 2 bad command line or setup; 3 written, but the\n"
          "delivery target was not met (too short or too quiet to measure, digital silence, or the\n"
          "pass limit reached: the pass nearest the target is written and the reason printed);\n"
          "4 a stream's reader went away.\n";
}

// Columns are padded to 24, 16 and 8 characters; a longer value pushes the rest of its line right
// instead of being cut. Switches show their default as 1 (on) or 0 (off) with no step, and other
// parameters show their step and a default with its unit suffix.
juce::String parameterListText()
{
    juce::String text;
    text << juce::String ("ID").paddedRight (' ', 24) << juce::String ("range").paddedRight (' ', 16)
         << juce::String ("step").paddedRight (' ', 8) << "default\n";
    for (size_t i = 0; i < (size_t) kNumExternalParams; ++i)
    {
        const auto& r = tavParamRanges[i];
        const bool isSwitch = tavParamType[i] == switchParam;
        const auto step = isSwitch ? juce::String ("switch") : formatValue (r.interval);
        const auto def = isSwitch ? juce::String (tavParamDefaults[i] != 0.0f ? "1 (on)" : "0 (off)")
                                  : formatValue (tavParamDefaults[i]) + tavParamSuffix[i];
        text << tavParamIDs[i].paddedRight (' ', 24)
             << (formatValue (r.start) + " to " + formatValue (r.end)).paddedRight (' ', 16)
             << step.paddedRight (' ', 8) << def << "\n";
    }
    return text;
}
} // namespace tavrin::render
