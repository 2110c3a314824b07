/*
 * Defines the command-line options as one table and checks their values. A row pairs a name and
 * optional alias with a setter that checks the value text and either stores it in RenderOptions or
 * writes an error message, returning whether it succeeded; the row also gives the modes it is
 * allowed in, the refusal or purpose used for other modes, and its help section, synopsis and
 * text. findOption() and refusalFor() serve the parser, usageText() prints the help section by
 * section from the same rows, and parameterListText() tabulates the parameter ID, range and
 * default arrays that --set is checked against.
 */
#include "cli/OptionTable.h"

#include "delivery/Standards.h"
#include "processor/ExternalParameters.h"

#include <cmath>
#include <cstdlib>

namespace tavrin::render
{
namespace
{
// Bounds for the numeric options. The whole-number and level setters print them in their error
// messages, so a changed bound changes the message too.
constexpr int kMaxBlockSize = 1 << 16;
constexpr int kMaxJobs = 256;
constexpr int kMaxStream = 999;
constexpr int kMinKbps = 6, kMaxKbps = 512;
constexpr int kMinRawRate = 1000, kMaxRawRate = 768000;
// Whole numbers, because setLevel prints its bounds cast to int.
constexpr double kMinTargetLufs = -50.0, kMaxTargetLufs = -5.0;
constexpr double kMinCeilingDbtp = -20.0, kMaxCeilingDbtp = 0.0;

// Reads the whole trimmed text as one finite double with std::strtod. Empty text, text with no
// number at its start, anything left after the number, and infinity or NaN all give nullopt.
// Example: " 12.5 " gives 12.5, while "12dB" stops at 'd' and fails.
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

// Two decimals, then trailing zeros and a trailing point removed: 20.0 becomes "20.00", then
// "20.", then "20"; 0.5 becomes "0.5".
juce::String formatValue (float v)
{
    return juce::String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

// A whole number from `least` to `most`, read from `text` (the value, or the part of it that is
// the number).
std::optional<int> wholeNumber (const juce::String& name, const juce::String& value, const juce::String& text, int least,
                                int most, juce::String& error, const char* hint = "")
{
    // The number must be finite, have no fractional part and lie within least..most inclusive;
    // "1e3" passes as 1000 because strtod reads exponents. The error quotes `value` even when
    // `text` is only part of it, so the user sees what they typed.
    const auto n = parseNumber (text);
    if (! n || *n != std::floor (*n) || *n < least || *n > most)
    {
        error = name + " must be a whole number from " + juce::String (least) + " to " + juce::String (most) + hint
                + ", got \"" + value + "\"";
        return std::nullopt;
    }
    // The range check above keeps the value inside int, so it fits the cast.
    return (int) *n;
}

// Bounds are template arguments so each table row can name one setter per range; `target` is only
// written when the value passes.
template <int least, int most>
bool setWholeNumber (int& target, const juce::String& name, const juce::String& value, juce::String& error)
{
    const auto n = wholeNumber (name, value, value, least, most, error);
    if (n)
        target = *n;
    return n.has_value();
}

bool setBitrate (RenderOptions& o, const juce::String& name, const juce::String& value, juce::String& error)
{
    // One trailing k or K is dropped before the number is read: "128k", "128K" and "128" give 128,
    // while "128kk" leaves "128k" and fails. The hint joins the range in the error.
    const auto n = wholeNumber (name, value, value.endsWithIgnoreCase ("k") ? value.dropLastCharacters (1) : value,
                                kMinKbps, kMaxKbps, error, " (kbps, e.g. 128k)");
    if (n)
        o.bitrateKbps = *n;
    return n.has_value();
}

bool setRawRate (RenderOptions& o, const juce::String& name, const juce::String& value, juce::String& error)
{
    // Read into a local so rawRate is only assigned a valid rate.
    int rate = 0;
    if (! setWholeNumber<kMinRawRate, kMaxRawRate> (rate, name, value, error))
        return false;
    o.rawRate = rate;
    return true;
}

bool setLevel (std::optional<double>& target, double low, double high, const char* unit, const juce::String& name,
               const juce::String& value, juce::String& error)
{
    // Bounds are inclusive and fractions are allowed. Example: --target -60 fails with a message
    // naming -50 to -5 LUFS and quoting -60.
    const auto n = parseNumber (value);
    if (! n || *n < low || *n > high)
    {
        error = name + " must be a number from " + juce::String ((int) low) + " to " + juce::String ((int) high) + unit
                + ", got \"" + value + "\"";
        return false;
    }
    target = *n;
    return true;
}

// Linear, case-sensitive search of the external parameter IDs; the index also selects the range in
// tavParamRanges, and -1 means unknown.
int findParameter (const juce::String& id)
{
    for (int i = 0; i < kNumExternalParams; ++i)
        if (tavParamIDs[(size_t) i] == id)
            return i;
    return -1;
}

// Every ID quoted and comma-separated, for the unknown-parameter error.
juce::String validIds()
{
    juce::StringArray ids;
    for (const auto& id : tavParamIDs)
        ids.add ("\"" + id + "\"");
    return ids.joinIntoString (", ");
}

// Splits at the first '=': the ID is trimmed and matched exactly, the rest is read as a number and
// checked against the parameter's inclusive range. Example: "Freeze Gate Threshold=-40" gives the
// ID "Freeze Gate Threshold" and -40. Each error names the ID, so with several --set options the
// user sees which one failed.
bool setParameter (RenderOptions& o, const juce::String&, const juce::String& v, juce::String& error)
{
    if (! v.containsChar ('='))
    {
        error = "--set expects ID=VALUE, got \"" + v + "\"";
        return false;
    }
    const auto id = v.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = v.fromFirstOccurrenceOf ("=", false, false);
    const int index = findParameter (id);
    if (index < 0)
    {
        error = "unknown parameter \"" + id + "\"; valid IDs: " + validIds();
        return false;
    }
    const auto value = parseNumber (valueText);
    if (! value)
    {
        error = "value for \"" + id + "\" is not a number: \"" + valueText + "\"";
        return false;
    }
    const auto& range = tavParamRanges[(size_t) index];
    if (*value < range.start || *value > range.end)
    {
        error = "value " + valueText.trim() + " for \"" + id + "\" is outside its range " + formatValue (range.start)
                + " to " + formatValue (range.end);
        return false;
    }
    // Appended rather than replaced, so each accepted --set is kept in command-line order,
    // repeated IDs included.
    o.parameterValues.emplace_back (id, (float) *value);
    return true;
}

// One setter for --align and --no-align, told apart by name. The first sets o.align; repeating the
// same option is accepted, the opposite one is refused.
bool setAlignment (RenderOptions& o, const juce::String& name, const juce::String&, juce::String& error)
{
    const bool align = name == "--align";
    if (o.align && *o.align != align)
    {
        error = "--align and --no-align cannot be combined";
        return false;
    }
    o.align = align;
    return true;
}

bool setRaw (RenderOptions& o, const juce::String&, const juce::String& v, juce::String& error)
{
    // An unknown name leaves o.raw empty, which also makes the return false.
    o.raw = rawEncodingNamed (v);
    if (! o.raw)
        error = "--raw must be s16le, s24le or f32le, got \"" + v + "\"";
    return o.raw.has_value();
}

// Takes K/N where each side is 1 to 6 digits and K < N <= 100000. Example: "2/8" gives {2, 8};
// "8/8", "/8", "-1/4" and "2" all fail, the last because it has no '/'. The six-digit limit keeps
// getIntValue well inside int.
bool setShard (RenderOptions& o, const juce::String&, const juce::String& v, juce::String& error)
{
    constexpr int kMaxShards = 100000;
    const auto k = v.upToFirstOccurrenceOf ("/", false, false), n = v.fromFirstOccurrenceOf ("/", false, false);
    const auto whole = [] (const juce::String& t) { return t.isNotEmpty() && t.length() <= 6 && t.containsOnly ("0123456789"); };
    if (v.containsChar ('/') && whole (k) && whole (n) && k.getIntValue() < n.getIntValue() && n.getIntValue() <= kMaxShards)
        o.shard = { k.getIntValue(), n.getIntValue() };
    else
        error = "--shard must be K/N with 0 <= K < N <= " + juce::String (kMaxShards) + ", got \"" + v + "\"";
    // Success is read from whether an error was written, as in several setters below.
    return error.isEmpty();
}

bool setFormat (RenderOptions& o, const juce::String&, const juce::String& v, juce::String& error)
{
    // Matched exactly and case-sensitively, so "WAV" or ".wav" is refused; the error lists the
    // names joined by '|'.
    const juce::StringArray formats { "wav", "flac", "aiff", "mp3", "m4a", "aac", "opus", "ogg" };
    if (formats.contains (v))
        o.outputFormat = v;
    else
        error = "--format must be one of " + formats.joinIntoString ("|") + ", got \"" + v + "\"";
    return error.isEmpty();
}

bool setStandard (RenderOptions& o, const juce::String&, const juce::String& v, juce::String& error)
{
    // findStandard gives nullptr for an unknown name; the error then lists standardNames().
    o.standard = findStandard (v);
    if (o.standard == nullptr)
        error = "unknown standard \"" + v + "\"; known standards: " + standardNames();
    return o.standard != nullptr;
}

bool setBits (RenderOptions& o, const juce::String&, const juce::String& v, juce::String& error)
{
    // Only the exact strings 16, 24 and 32f are accepted; "32" is refused.
    if (v == "16")
        o.bitDepth = BitDepth::int16;
    else if (v == "24")
        o.bitDepth = BitDepth::int24;
    else if (v == "32f")
        o.bitDepth = BitDepth::float32;
    else
        error = "--bits must be 16, 24 or 32f, got \"" + v + "\"";
    return error.isEmpty();
}

// One setter per bool field through a pointer-to-member template argument; the value and error are
// ignored and the flag only ever becomes true.
template <bool RenderOptions::*flag>
bool setFlag (RenderOptions& o, const juce::String&, const juce::String&, juce::String&)
{
    o.*flag = true;
    return true;
}

// As setFlag, for the flags kept in o.presets.
template <bool PresetOptions::*flag>
bool setSessionFlag (RenderOptions& o, const juce::String&, const juce::String&, juce::String&)
{
    o.presets.*flag = true;
    return true;
}

// An empty value is refused; a later use of the same option replaces an earlier path.
template <juce::String RenderOptions::*path>
bool setPath (RenderOptions& o, const juce::String& name, const juce::String& v, juce::String& error)
{
    if (v.isEmpty())
        error = name + " needs a non-empty value";
    else
        o.*path = v;
    return error.isEmpty();
}

// Each session value may be given once and not empty. --preset and --preset-file are checked
// against each other after the second is stored, so the error comes from whichever of them appears
// last.
template <juce::String PresetOptions::*field>
bool setSessionValue (RenderOptions& o, const juce::String& name, const juce::String& v, juce::String& error)
{
    auto& target = o.presets.*field;
    if (v.isEmpty())
        error = name + " needs a value";
    else if (target.isNotEmpty())
        error = name + " given twice";
    else
    {
        target = v;
        if (o.presets.presetName.isNotEmpty() && o.presets.presetFile.isNotEmpty())
            error = "--preset and --preset-file cannot be combined";
    }
    return error.isEmpty();
}

// Help sections in printing order; numSections sizes kSections, whose rows must follow this order.
enum Section
{
    delivery,
    processing,
    output,
    streams,
    general,
    session,
    numSections
};

// Printed per section: the title on its own line, then intro, then the section's option rows, then
// outro.
struct SectionText
{
    const char* title; // nullptr: none
    const char* intro;
    const char* outro;
};

// Indexed by Section. The general section has no title, so its rows follow the blank line
// directly.
const SectionText kSections[numSections] = {
    { "Delivery (the default):",
      "  Each pass is measured (integrated loudness and true peak, BS.1770) and the file is\n"
      "  rendered again with a corrected loudness target and ceiling, until it lies within\n"
      "  0.1 LU of the target with its true peak at least 0.05 dB under the ceiling: up to 4\n"
      "  passes, and up to 6 while each halves the loudness error. With a spare core the first\n"
      "  two passes run side by side. A WAV, AIFF or FLAC pass within 2 dB of the target is\n"
      "  finished by a final gain (a cut, or a lift within the ceiling) instead of another pass.\n"
      "  When the processor holds the programme (the loudness no longer follows the correction)\n"
      "  delivery stops and says what these settings reach. A lossy output is measured decoded,\n"
      "  after encoding. The parameters and the session state are not changed.\n",
      "" },
    { "Processing:", "", "" },
    { "Output:", "", "" },
    { "Streams (- as input or output): one pass, as the plug-in, block by block:", "", "" },
    { nullptr, "", "" },
    { "Session (applied in this order: --state, the preset, then --set):", "",
      "The preset folder can be changed with the environment variable TAVRINQ7S_PRESET_DIR.\n" },
};

// Shared refusal of --raw, --rate and --channels outside stream mode. In the table below, rows
// with no synopsis (--rate, --channels) are parsed but print no help row of their own, and the row
// with no name only adds help text.
constexpr const char* kStreamsOnly = "--raw, --rate and --channels are for streams: use - as the input or the output";

// clang-format off
const OptionSpec kOptions[] = {
    { "--target", nullptr, true,
      [] (RenderOptions& o, const juce::String& n, const juce::String& v, juce::String& e) { return setLevel (o.targetLufs, kMinTargetLufs, kMaxTargetLufs, " LUFS", n, v, e); },
      kFileModes, "a stream runs one pass, as the plug-in: --target and --ceiling need delivery passes on a file", nullptr,
      delivery, "--target LUFS", "delivery loudness, -50 to -5 (default: \"LUFS Target\" in force)" },
    { "--ceiling", nullptr, true,
      [] (RenderOptions& o, const juce::String& n, const juce::String& v, juce::String& e) { return setLevel (o.ceilingDbtp, kMinCeilingDbtp, kMaxCeilingDbtp, " dBTP", n, v, e); },
      kFileModes, "a stream runs one pass, as the plug-in: --target and --ceiling need delivery passes on a file", nullptr,
      delivery, "--ceiling DBTP", "delivery true-peak ceiling, -20 to 0 (default: \"True Peak dBFS\")" },
    { "--standard", nullptr, true, setStandard, kFileModes,
      "a stream runs one pass, as the plug-in: --standard needs delivery passes on a file", nullptr,
      delivery, "--standard NAME", "target and ceiling of a delivery standard (see --list-standards);\n"
                                   "--target and --ceiling override its figures" },
    { "--list-standards", nullptr, false, setFlag<&RenderOptions::listStandards>, kEveryMode, nullptr, nullptr,
      delivery, "--list-standards", "list the delivery standards with their figures" },
    { "--single-pass", nullptr, false, setFlag<&RenderOptions::singlePass>, kFileModes, nullptr, "files (a stream always runs one pass)",
      delivery, "--single-pass", "one pass: exactly what the plug-in produces, no correction" },

    { "--set", nullptr, true, setParameter, kEveryMode, nullptr, nullptr,
      processing, "--set ID=VALUE", "set a parameter in plain units, e.g. --set Drive=20 or\n"
                                    "--set \"Freeze Gate Threshold=-40\" (repeatable)" },
    { "--native-rate", nullptr, false, setFlag<&RenderOptions::nativeRate>, kEveryMode, nullptr, nullptr,
      processing, "--native-rate", "run the processor at the file's rate instead of converting to\n"
                                   "48 kHz and back (as a host at that rate would)" },
    { "--no-align", nullptr, false, setAlignment, kEveryMode, nullptr, nullptr,
      processing, "--no-align", "keep the processor's delay (the raw host output, tail cut off).\n"
                                "Alignment removes the 1378 samples the plug-in reports as its\n"
                                "latency: broadband noise lines up there, 500-1000 Hz within 5\n"
                                "samples. Speech comes out about 43 samples later, 40-120 Hz about\n"
                                "170 later (the crossover delays low bands more); 160-640 Hz and\n"
                                "2-10 kHz come out inverted (the crossover's phase rotation)" },
    { "--block", nullptr, true,
      [] (RenderOptions& o, const juce::String& n, const juce::String& v, juce::String& e) { return setWholeNumber<1, kMaxBlockSize> (o.blockSize, n, v, e); },
      kEveryMode, nullptr, nullptr, processing, "--block N", "samples per processing block (default 512)" },

    { "--bits", nullptr, true, setBits, kEveryMode, nullptr, nullptr,
      output, "--bits 16|24|32f", "output sample format (default: the input's where the format\n"
                                  "allows, else 24); 16-bit output is dithered; 32f is WAV only" },
    { "--bitrate", nullptr, true, setBitrate, kEveryMode, nullptr, nullptr,
      output, "--bitrate KBPS", "lossy output bitrate, e.g. 128k (default: MP3 192k, AAC 160k,\n"
                                "Opus 128k, Vorbis 160k)" },
    { "--stream", nullptr, true,
      [] (RenderOptions& o, const juce::String& n, const juce::String& v, juce::String& e) { return setWholeNumber<0, kMaxStream> (o.audioStream, n, v, e); },
      kFileMode | kBatchMode, nullptr, "input files", output, "--stream N", "read the input's audio stream N (0 the first; default: the first)" },
    { "-o", nullptr, true, setPath<&RenderOptions::outputFolder>, kBatchMode, nullptr, nullptr,
      output, "-o DIR", "batch: write each processed input into DIR under its own name\n"
                        "(inputs other than WAV, AIFF and FLAC become .wav)" },
    { "--format", nullptr, true, setFormat, kBatchMode, nullptr, "batches (-o DIR)",
      output, "--format EXT", "batch: write every output as wav, flac, aiff, mp3, m4a, aac, opus\n"
                              "or ogg (with -o DIR; a manifest's output names decide per row)" },
    { "--manifest", nullptr, true, setPath<&RenderOptions::manifestPath>, kBatchMode, nullptr, "batches",
      output, "--manifest FILE", "batch: the rows of a tab-separated file with a header line:\n"
                                 "input and output (relative to the manifest's folder), and\n"
                                 "optionally target, ceiling, bitrate, bits, preset, preset-file,\n"
                                 "state, stream, block for that row. A bad row is reported with its\n"
                                 "line number; the others are rendered" },
    { "--shard", nullptr, true, setShard, kBatchMode, nullptr, "batches (-o DIR or --manifest)",
      output, "--shard K/N", "batch: render only every N-th row (or input) from row K (from 0),\n"
                             "e.g. one shard per task of a job array" },
    { "--skip-done", nullptr, false, setFlag<&RenderOptions::skipDone>, kBatchMode, nullptr, "batches (-o DIR or --manifest)",
      output, "--skip-done", "batch: skip a row whose output and its sidecar NAME.tavrinq7s.json\n"
                             "match: same input (size, time, content hash), same settings, same\n"
                             "renderer version; every delivered output gets such a sidecar" },
    { "--summary", nullptr, true, setPath<&RenderOptions::summaryPath>, kBatchMode, nullptr, "batches (-o DIR or --manifest)",
      output, "--summary FILE.tsv", "batch: one row per file (loudness in and out, true peak, range,\n"
                                    "met and why not, passes, seconds) and a totals line" },
    { "--summarize", nullptr, false, setFlag<&RenderOptions::summarize>, kEveryMode, nullptr, nullptr,
      output, "--summarize DIR...", "print the summary of every sidecar under the folders (the\n"
                                    "shards of a cluster job) as one table on stdout" },
    { "--jobs", nullptr, true,
      [] (RenderOptions& o, const juce::String& n, const juce::String& v, juce::String& e) { return setWholeNumber<1, kMaxJobs> (o.jobs, n, v, e); },
      kBatchMode, nullptr, "batches (-o DIR)", output, "--jobs N", "batch: render N files at once (default: one per core)" },
    { "--report", nullptr, true, setPath<&RenderOptions::reportPath>, kEveryMode, nullptr, nullptr,
      output, "--report FILE|-", "write a JSON report (loudness of input and output, readouts,\n"
                                 "settings, speed); without it a short summary goes to stderr" },
    { "--meter-log", nullptr, true, setPath<&RenderOptions::meterLogPath>, kEveryMode, nullptr, nullptr,
      output, "--meter-log FILE", "write the processor's meters as CSV, one row per 100 ms" },
    { "--plot", nullptr, true, setPath<&RenderOptions::plotPath>, kFileModes, "--plot is for files: a stream draws no plot", nullptr,
      output, "--plot FILE.png", "draw loudness, gain reduction and freeze gate over time\n"
                                 "(with -o, --meter-log and --plot name folders)" },
    { "--quiet", "-q", false, setFlag<&RenderOptions::quiet>, kEveryMode, nullptr, nullptr,
      output, "-q, --quiet", "no progress bar and no summary" },

    { "--align", nullptr, false, setAlignment, kEveryMode, nullptr, nullptr,
      streams, "--align", "drop the path delay (1378 samples at 48 kHz) from the start;\n"
                          "the tail is flushed with silence at the end either way" },
    { "--raw", nullptr, true, setRaw, kStreamMode, kStreamsOnly, nullptr,
      streams, "--raw s16le|s24le|f32le --rate R --channels C", "headerless PCM in and out instead of WAV" },
    { "--rate", nullptr, true, setRawRate, kStreamMode, kStreamsOnly, nullptr, streams, nullptr, nullptr },
    { "--channels", nullptr, true,
      [] (RenderOptions& o, const juce::String& n, const juce::String& v, juce::String& e) { return setWholeNumber<1, 2> (o.rawChannels, n, v, e); },
      kStreamMode, kStreamsOnly, nullptr, streams, nullptr, nullptr },
    { nullptr, nullptr, false, nullptr, kStreamMode, nullptr, nullptr,
      streams, "--meter-log FILE", "written and flushed row by row while the stream runs" },

    { "--list-params", nullptr, false, setFlag<&RenderOptions::listParams>, kEveryMode, nullptr, nullptr,
      general, "--list-params", "list the parameters with range, step and default" },
    { "--demo", nullptr, false, setFlag<&RenderOptions::demo>, kDemoMode, nullptr, nullptr,
      general, "--demo", "process the built-in demo programme (about 30 s)" },
    { "--help", "-h", false, setFlag<&RenderOptions::showHelp>, kEveryMode, nullptr, nullptr,
      general, "-h, --help", "show this help" },

    { "--state", nullptr, true, setSessionValue<&PresetOptions::stateFile>, kEveryMode, nullptr, nullptr,
      session, "--state FILE", "start from a saved session state" },
    { "--preset", nullptr, true, setSessionValue<&PresetOptions::presetName>, kEveryMode, nullptr, nullptr,
      session, "--preset NAME", "load a factory preset, or a user preset from the preset folder" },
    { "--preset-file", nullptr, true, setSessionValue<&PresetOptions::presetFile>, kEveryMode, nullptr, nullptr,
      session, "--preset-file FILE", "load a preset file (imported into the preset folder, as the\n"
                                     "plug-in does)" },
    { "--save-state", nullptr, true, setSessionValue<&PresetOptions::saveStateFile>, kEveryMode, nullptr, nullptr,
      session, "--save-state FILE", "write the resulting session state (no paths needed)" },
    { "--print-state", nullptr, false, setSessionFlag<&PresetOptions::printState>, kEveryMode, nullptr, nullptr,
      session, "--print-state", "print the resulting state as XML and exit" },
    { "--list-presets", nullptr, false, setSessionFlag<&PresetOptions::listPresets>, kEveryMode, nullptr, nullptr,
      session, "--list-presets", "list the factory presets, then the user presets" },
};
// clang-format on

juce::String modeName (Mode mode)
{
    // Words the mode for refusalFor(); any mode other than batch, stream or demo is called a
    // single file.
    if (mode == kBatchMode)
        return "a batch (-o DIR)";
    if (mode == kStreamMode)
        return "a stream (-)";
    return mode == kDemoMode ? "--demo" : "a single file";
}

// "  --block N           samples per processing block (default 512)", with the help's further
// lines indented under its first.
juce::String helpRow (const OptionSpec& option)
{
    // Help text starts at column 22: two spaces of indent plus kColumn. A synopsis under 19
    // characters is padded to 20, a longer one puts its help on the next line. Example: "--block
    // N" (9 characters) gets 11 spaces. Each newline in the help gets the same 22-space indent.
    constexpr int kColumn = 20;
    const juce::String synopsis (option.synopsis);
    auto text = "  " + synopsis;
    text << (synopsis.length() < kColumn - 1 ? juce::String::repeatedString (" ", kColumn - synopsis.length())
                                              : "\n" + juce::String::repeatedString (" ", kColumn + 2));
    text << juce::String (option.help).replace ("\n", "\n" + juce::String::repeatedString (" ", kColumn + 2)) << "\n";
    return text;
}
} // namespace

// Pointers into the static table, in table order, valid for the life of the program.
std::vector<const OptionSpec*> allOptions()
{
    std::vector<const OptionSpec*> rows;
    for (const auto& option : kOptions)
        rows.push_back (&option);
    return rows;
}

const OptionSpec* findOption (const juce::String& name)
{
    // Matches the long name or the alias exactly; rows without a name are skipped, as they only
    // carry help text.
    for (const auto& option : kOptions)
        if (option.name != nullptr && (name == option.name || (option.alias != nullptr && name == option.alias)))
            return &option;
    return nullptr;
}

// A row's own refusal wins; otherwise the message is built from its name and purpose. Example:
// --jobs in a stream gives "--jobs is for batches (-o DIR), not a stream (-)".
juce::String refusalFor (const OptionSpec& option, Mode mode)
{
    if (option.refusal != nullptr)
        return option.refusal;
    return juce::String (option.name) + " is for " + option.purpose + ", not " + modeName (mode);
}

juce::String usageText()
{
    // A fixed head, then every section, then the exit-status text, which lists the same six
    // statuses as ExitStatus.
    juce::String text (
        "Usage:\n"
        "  tavrinq7s-render [options] INPUT OUTPUT        process an audio file\n"
        "  tavrinq7s-render [options] -o DIR INPUT...     process several files into DIR\n"
        "  tavrinq7s-render [options] --demo [OUTPUT]     render the built-in demo programme\n"
        "                                                 (default output: tavrinq7s-demo.wav)\n"
        "  tavrinq7s-render [options] - -                 stream: WAV on stdin, processed WAV on\n"
        "                                                 stdout (either may be a file)\n"
        "\n"
        "INPUT may be any audio file, or video with an audio track, that FFmpeg's libraries decode\n"
        "(WAV, AIFF and FLAC are read bit-exact). Mono runs as L = R and is written back as mono;\n"
        "more channels are mixed down to stereo. OUTPUT is WAV, AIFF, FLAC, MP3 (.mp3), AAC (.m4a,\n"
        ".aac), Opus (.opus) or Ogg Vorbis (.ogg) by its extension, at the input's sample rate\n"
        "(Opus: 48 kHz) and length, time-aligned with the input. Tags (title, artist, album,\n"
        "comment) are copied to WAV and lossy outputs.\n");
    // Sections in Section order; within each, option rows appear in table order, and rows without
    // a synopsis are left out.
    for (int section = 0; section < numSections; ++section)
    {
        const auto& s = kSections[section];
        text << "\n" << (s.title != nullptr ? juce::String (s.title) + "\n" : juce::String()) << s.intro;
        for (const auto& option : kOptions)
            if (option.section == section && option.synopsis != nullptr)
                text << helpRow (option);
        text << s.outro;
    }
    return text
           + "\n"
             "Exit status: 0 done; 1 a render failed; 2 bad command line or setup; 3 written, but the\n"
             "delivery target was not met (too short or too quiet to measure, digital silence, the\n"
             "processor holds the programme short of the target, or the pass limit reached: the pass\n"
             "nearest the target is written and the reason printed), or above the short-term maximum\n"
             "of the --standard;\n"
             "4 a stream's reader went away; 5 stopped by SIGTERM or SIGINT (a file's unfinished output\n"
             "is removed, a batch's finished files stay; a stream ends at the block it is in, with its\n"
             "tail flushed and its WAV header completed).\n";
}

// One row per external parameter, columns padded to 24, 16 and 8 characters; paddedRight never
// shortens, so a longer ID pushes the rest of its row right. Switches show "switch" as the step
// and their default as 1 (on) or 0 (off) by whether it is non-zero; other parameters show the
// interval and the default with its suffix.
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
