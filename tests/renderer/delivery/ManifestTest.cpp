/*
 * Checks the batch side of argument handling. Manifests are parsed into rows relative to a fixed
 * folder, and a row's cells are applied over the command-line options. Shard K/N owns a set of
 * rows, and parseArguments rejects combinations that do not fit the batch mode. A leftover
 * temporary file is matched only to its own target file.
 */
#include "RenderTestUtils.h"

#include "delivery/Manifest.h"
#include "output/PendingFile.h"

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Relative paths in manifest rows resolve against this folder; absolute paths are kept as they
// are.
const juce::File kFolder ("/archive/batch");

RenderOptions optionsOf (const juce::StringArray& args)
{
    juce::String error;
    auto options = parseArguments (args, error);
    // A parse failure is recorded as a test failure, and default options are returned so the test
    // can continue.
    EXPECT_TRUE (options.has_value()) << error;
    return options.value_or (RenderOptions {});
}
} // namespace

// Rows keep their manifest line; a bad row carries its error and the rows after it stay good.
TEST (Manifest, RowsKeepTheirLineAndBadRowsTheirReason)
{
    const auto rows = parseManifest ("input\toutput\ttarget\n"
                                     "a.wav\tout/a.mp3\t-20\n"
                                     "\n"
                                     "/abs/b.flac\t/elsewhere/b.wav\n"
                                     "c.wav\t\t-16\n"
                                     "d.wav\td.wav\t-16\textra\n"
                                     "e.wav\te.flac\r\n",
                                     kFolder);
    ASSERT_EQ (rows.size(), 5u);
    EXPECT_EQ (rows[0].line, 2);
    EXPECT_EQ (rows[0].input, kFolder.getChildFile ("a.wav"));
    EXPECT_EQ (rows[0].output, kFolder.getChildFile ("out/a.mp3"));
    ASSERT_EQ (rows[0].overrides.size(), 1u);
    EXPECT_EQ (rows[0].overrides[0].first, "target");
    EXPECT_EQ (rows[1].line, 4);
    EXPECT_EQ (rows[1].input, juce::File ("/abs/b.flac"));
    // Row 1 has no target cell, so it carries no override.
    EXPECT_TRUE (rows[1].error.isEmpty() && rows[1].overrides.empty());
    EXPECT_EQ (rows[2].error, "manifest line 5: no output path");
    EXPECT_EQ (rows[3].error, "manifest line 6: 4 cells, but the header names 3 columns");
    EXPECT_EQ (rows[4].output, kFolder.getChildFile ("e.flac"));
    EXPECT_TRUE (rows[4].error.isEmpty());
}

TEST (Manifest, BadHeadersAreRefusedWhole)
{
    // The last case separates its columns with a space instead of a tab, so "input output" is read
    // as one unknown column name.
    const std::pair<const char*, const char*> cases[] = {
        { "", "expected a header" },
        { "input\tout\n", "unknown column \"out\"" },
        { "input\ttarget\n", "needs the columns input and output" },
        { "input\toutput\tinput\n", "column \"input\" given twice" },
        { "input output\n", "unknown column" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_TRUE (refusalOf ([&] { parseManifest (text, kFolder); }).contains (expected)) << text;
}

// A row's cells override the command line for that row only; a bad cell names its column.
TEST (Manifest, CellsOverrideTheCommandLine)
{
    // Each case applies its row over a copy of these options.
    const auto base = optionsOf ({ "--manifest", "m.tsv", "--target", "-16", "--bitrate", "96k", "--preset", "Voice" });
    struct Case
    {
        const char* line;
        const char* error;
        std::function<void (const RenderOptions&)> check;
    };
    // Cells follow the header order target, ceiling, bitrate, bits, preset. An empty cell keeps
    // the command line's value. The bitrate is left out on the FLAC row.
    const Case cases[] = {
        { "a.wav\ta.mp3\t-20\t-2\t\t\t", "", [] (const RenderOptions& o) {
             EXPECT_EQ (*o.targetLufs, -20.0);
             EXPECT_EQ (*o.ceilingDbtp, -2.0);
             EXPECT_EQ (*o.bitrateKbps, 96);
             EXPECT_EQ (o.presets.presetName, "Voice");
         } },
        { "a.wav\ta.opus\t\t\t64k\t\tMusic", "", [] (const RenderOptions& o) {
             EXPECT_EQ (*o.targetLufs, -16.0);
             EXPECT_EQ (*o.bitrateKbps, 64);
             EXPECT_EQ (o.presets.presetName, "Music");
         } },
        { "a.wav\ta.flac\t\t\t\t16\t", "", [] (const RenderOptions& o) {
             EXPECT_FALSE (o.bitrateKbps.has_value()); // the command line's is for lossy rows
             EXPECT_EQ (o.bitDepth, BitDepth::int16);
         } },
        { "a.wav\ta.wav\tloud\t\t\t\t", "column target: --target must be a number", nullptr },
        { "a.wav\ta.wav\t\t\t128k\t\t", "column bitrate: a.wav is not a lossy output", nullptr },
        { "a.wav\ta.wav\t\t\t\t20\t", "column bits: --bits must be 16, 24 or 32f", nullptr },
    };
    for (const auto& c : cases)
    {
        // The header is prepended to each line, so each case parses as a manifest with a single
        // row.
        const auto rows = parseManifest (juce::String ("input\toutput\ttarget\tceiling\tbitrate\tbits\tpreset\n") + c.line, kFolder);
        ASSERT_EQ (rows.size(), 1u);
        // A copy, so overrides from one case cannot leak into the next.
        auto options = base;
        juce::String error;
        const bool ok = applyOverrides (options, rows[0], error);
        EXPECT_EQ (ok, juce::String (c.error).isEmpty()) << c.line << ": " << error;
        EXPECT_TRUE (error.contains (c.error)) << error;
        if (ok && c.check)
            c.check (options);
    }
}

// Every row lands in exactly one of N shards, and the shards take turns so long and short files mix.
TEST (Manifest, EveryRowIsInExactlyOneShard)
{
    // With 23 rows and 1 to 5 shards, every row must be counted by exactly one shard. Shard k
    // owning row k shows that the rows are dealt out in turn.
    constexpr size_t kRows = 23;
    for (int n = 1; n <= 5; ++n)
    {
        std::vector<int> owners (kRows, 0);
        for (int k = 0; k < n; ++k)
        {
            const auto shard = optionsOf ({ "--shard", juce::String (k) + "/" + juce::String (n), "-o", "/tmp", "x.wav" }).shard;
            for (size_t row = 0; row < kRows; ++row)
                owners[row] += shard.owns (row) ? 1 : 0;
            EXPECT_TRUE (shard.owns ((size_t) k)) << k << "/" << n;
        }
        for (size_t row = 0; row < kRows; ++row)
            EXPECT_EQ (owners[row], 1) << "row " << row << " of " << n << " shards";
    }
    // Rejected: K not below N, N of zero, a negative K, non-numbers, no slash, three parts, and N
    // of 1000001.
    for (const char* bad : { "3/3", "1/0", "-1/2", "a/b", "2", "1/2/3", "0/1000001" })
    {
        juce::String error;
        EXPECT_FALSE (parseArguments ({ "--shard", bad, "-o", "/tmp", "x.wav" }, error)) << bad;
        EXPECT_TRUE (error.startsWith ("--shard must be K/N")) << error;
    }
}

TEST (Manifest, BatchOptionsAreCheckedAgainstTheMode)
{
    const std::pair<juce::StringArray, const char*> cases[] = {
        { { "--manifest", "m.tsv", "x.wav" }, "--manifest names the inputs" },
        { { "--manifest", "m.tsv", "-o", "/tmp" }, "-o and --manifest cannot be combined" },
        { { "--manifest", "m.tsv", "--format", "mp3" }, "--format is for -o DIR" },
        { { "--format", "wma", "-o", "/tmp", "x.wav" }, "--format must be one of wav|flac|aiff|mp3|m4a|aac|opus|ogg" },
        { { "--bitrate", "96k", "-o", "/tmp", "x.wav" }, "--bitrate needs a lossy output" },
        { { "--skip-done", "in.wav", "out.wav" }, "--skip-done is for batches" },
        { { "--summarize" }, "--summarize needs the folders" },
    };
    for (const auto& [args, expected] : cases)
    {
        juce::String error;
        EXPECT_FALSE (parseArguments (args, error)) << args.joinIntoString (" ");
        EXPECT_TRUE (error.contains (expected)) << error;
    }
    juce::String error;
    // The same --bitrate is accepted once --format names a lossy output for -o DIR.
    EXPECT_TRUE (parseArguments ({ "--bitrate", "96k", "--format", "mp3", "-o", "/tmp", "x.wav" }, error)) << error;
}

// The temporary names a killed run can leave are recognised for their own target only.
TEST (PendingFile, LeftoversAreRecognisedByTarget)
{
    const juce::File target ("/out/show 1.mp3");
    // A match needs the same folder, a leading dot, the exact base name, _temp with one to eight
    // hex digits, and the target's extension. Nine digits, a missing dot, another extension, "show
    // 10" or another folder do not match.
    const std::pair<const char*, bool> cases[] = {
        { "/out/.show 1_temp1a2b3c4d.mp3", true },
        { "/out/.show 1_temp0.mp3", true },
        { "/out/show 1_temp1a2b3c4d.mp3", false },
        { "/out/.show 1_temp1a2b3c4d.wav", false },
        { "/out/.show 10_temp1a2b.mp3", false },
        { "/out/.show 1_tempnothex.mp3", false },
        { "/out/.show 1_temp123456789.mp3", false },
        { "/other/.show 1_temp1a2b.mp3", false },
    };
    for (const auto& [name, pending] : cases)
        EXPECT_EQ (PendingFile::isPendingFor (juce::File (name), target), pending) << name;
}
