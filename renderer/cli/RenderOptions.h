#pragma once

#include "output/SampleFormat.h"
#include "stream/PcmStream.h"
#include "cli/PresetOptions.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace tavrin::render
{
struct DeliveryStandard;

// --shard K/N: every N-th row of a batch from row K (from 0).
struct Shard
{
    int index = 0, count = 1;
    bool owns (size_t row) const noexcept { return (int) (row % (size_t) count) == index; }
};

struct RenderOptions
{
    bool showHelp = false;
    bool listParams = false;
    bool listStandards = false;
    bool demo = false;
    int blockSize = 512;
    bool nativeRate = false;         // --native-rate: run at the file's rate instead of converting to 48 kHz
    std::optional<bool> align;       // --align, --no-align (default: files aligned, streams not)
    bool quiet = false;
    bool singlePass = false;         // --single-pass: the plug-in's own output, no delivery passes
    std::optional<double> targetLufs;  // --target: delivery loudness (default: "LUFS Target")
    std::optional<double> ceilingDbtp; // --ceiling: delivery true-peak ceiling (default: "True Peak dBFS")
    const DeliveryStandard* standard = nullptr; // --standard: target and ceiling by name, under --target/--ceiling
    BitDepth bitDepth = BitDepth::sameAsInput;
    std::optional<int> bitrateKbps;  // --bitrate: a lossy output's (default: the format's)
    int audioStream = -1;            // --stream N: the input's audio stream, 0 the first (default: the first)
    juce::String reportPath;         // --report FILE, "-" for stdout; empty: summary on stderr
    juce::String meterLogPath;       // --meter-log FILE.csv (a folder with -o)
    juce::String plotPath;           // --plot FILE.png (a folder with -o)
    juce::String outputFolder;       // -o DIR: batch mode
    juce::StringArray inputPaths;
    juce::String outputPath;
    std::vector<std::pair<juce::String, float>> parameterValues; // --set ID=VALUE, in order
    PresetOptions presets;

    std::optional<PcmEncoding> raw;  // --raw: headerless PCM in and out of a stream
    double rawRate = 0.0;            // --rate
    int rawChannels = 0;             // --channels

    int jobs = 0;                    // --jobs N: files rendered at once in a batch (0: one per core)
    bool pipelined = true;           // each render on three threads; off for parallel batch jobs
    juce::String manifestPath;       // --manifest FILE: a batch's rows (TSV)
    Shard shard;                     // --shard K/N
    juce::String outputFormat;       // --format EXT: the outputs of an -o DIR batch ("mp3"); empty: as before
    bool skipDone = false;           // --skip-done: rows whose output and sidecar match are not rendered again
    juce::String summaryPath;        // --summary FILE.tsv: one row per file of the batch
    bool summarize = false;          // --summarize DIR...: the sidecars under the folders as one summary

    bool alignsFile() const noexcept { return align.value_or (true); }
    bool alignsStream() const noexcept { return align.value_or (false); }
    bool isBatch() const noexcept { return outputFolder.isNotEmpty() || manifestPath.isNotEmpty(); }
    // Stream mode: "-" as the input or the output.
    bool isStream() const { return inputPaths.contains ("-") || outputPath == "-"; }
};

// The program's arguments (argv[1] on) as strings. The framework's strings assume valid UTF-8
// and can read past the end of a malformed one, so an argument that is not valid UTF-8 is
// refused: returns nothing and sets `error`.
std::optional<juce::StringArray> argumentsFromCommandLine (int argc, const char* const* argv, juce::String& error);

// Parses the command line (without the program name). On failure returns nothing and sets
// `error` to a one-line message.
std::optional<RenderOptions> parseArguments (const juce::StringArray& args, juce::String& error);
} // namespace tavrin::render
