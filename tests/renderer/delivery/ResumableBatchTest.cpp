#include "RenderTestUtils.h"

#include "delivery/Batch.h"
#include "delivery/Sidecar.h"
#include "report/Summary.h"

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
int runBatchCommand (const juce::StringArray& args)
{
    juce::String error;
    auto options = parseArguments (args, error);
    if (! options)
    {
        ADD_FAILURE() << "bad arguments: " << error;
        return kExitBadSetup;
    }
    options->quiet = true;
    return runBatch (*options);
}

// Changes when the render writes the file again (a new file is renamed into place while the
// old one still exists); -1 when there is none.
juce::int64 identityOf (const juce::File& file)
{
    return file.existsAsFile() ? (juce::int64) file.getFileIdentifier() : -1;
}

juce::StringArray linesOf (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trimEnd());
    return lines;
}
} // namespace

// Each row is delivered with its own target, ceiling and format; a bad row is reported with its
// line and the others are still rendered; the summary has a row for each and the totals.
TEST (ManifestBatch, RowsAreDeliveredWithTheirOwnSettings)
{
    ScratchFolder dir ("manifest");
    (dir / "in").createDirectory();
    writeFile (dir / "in/a.wav", atLoudness (noise (2, 3 * kFs), -30.0), kFs, 24);
    writeFile (dir / "in/b.wav", atLoudness (speech (3, 0.3f), -22.0), kFs, 16);
    (dir / "out").createDirectory();
    (dir / "m.tsv").replaceWithText ("input\toutput\ttarget\tceiling\n"
                                     "in/a.wav\tout/a.flac\t-20\t\n"
                                     "in/missing.wav\tout/missing.wav\t\t\n"
                                     "in/b.wav\tout/b.mp3\t-16\t-2\n"
                                     "in/a.wav\tout/c.wav\tloud\t\n");
    EXPECT_EQ (runBatchCommand ({ "--manifest", (dir / "m.tsv").getFullPathName(), "--summary",
                                  (dir / "summary.tsv").getFullPathName(), "--jobs", "2" }),
               kExitFailed);

    const std::tuple<const char*, double, double> delivered[] = { { "out/a.flac", -20.0, -1.0 }, { "out/b.mp3", -16.0, -2.0 } };
    for (const auto& [name, target, ceiling] : delivered)
    {
        const auto sidecar = readJson (sidecarFor (dir / name));
        ASSERT_TRUE (sidecar["report"].isObject()) << name;
        EXPECT_NEAR ((double) sidecar["report"]["output"]["integratedLufs"], target, 0.1) << name;
        EXPECT_LE ((double) sidecar["report"]["output"]["truePeakDbtp"], ceiling) << name;
        EXPECT_TRUE ((bool) sidecar["report"]["delivery"]["met"]) << name;
    }
    EXPECT_NEAR (measure (readFile (dir / "out/a.flac")).integratedLufs, -20.0, 0.1);
    EXPECT_FALSE ((dir / "out/c.wav").exists());

    const auto lines = linesOf (dir / "summary.tsv");
    ASSERT_EQ (lines.size(), 6) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("input\toutput\tinput_lufs"));
    EXPECT_TRUE (lines[2].contains ("failed\tmanifest line 3: ") && lines[2].contains ("not found")) << lines[2];
    EXPECT_TRUE (lines[4].contains ("failed\tmanifest line 5: column target")) << lines[4];
    EXPECT_TRUE (lines[5].startsWith ("total\t4 files\t") && lines[5].contains ("2 met\t0 not met, 2 failed")) << lines[5];

    // The sidecars of the folder give the same rows (the failed ones too), in path order.
    const auto merged = rowsFromSidecars ({ (dir / "out").getFullPathName() });
    ASSERT_EQ (merged.size(), 4u);
    EXPECT_EQ (countOf (merged).met, 2);
    EXPECT_EQ (countOf (merged).failed, 2);
}

// --skip-done leaves a row whose output and sidecar match; a changed input, a changed setting,
// a missing or replaced output render it again.
TEST (ManifestBatch, SkipDoneRendersOnlyWhatChanged)
{
    ScratchFolder dir ("skip");
    const auto input = dir / "in.wav", output = dir / "out/in.wav";
    writeFile (input, atLoudness (noise (2, 2 * kFs), -25.0), kFs, 24);
    (dir / "out").createDirectory();
    const auto run = [&] (const char* target) {
        return runBatchCommand ({ "--skip-done", "--target", target, "-o", (dir / "out").getFullPathName(), input.getFullPathName() });
    };
    ASSERT_EQ (run ("-18"), kExitDone);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        const char* target;
        bool rendered;
    };
    const Case cases[] = {
        { "nothing changed", [] {}, "-18", false },
        { "another target", [] {}, "-17", true },
        { "same again", [] {}, "-17", false },
        { "input rewritten, same size and time", [&] {
             const auto time = input.getLastModificationTime();
             writeFile (input, atLoudness (noise (2, 2 * kFs, 0.1f, 7), -25.0), kFs, 24);
             input.setLastModificationTime (time);
         }, "-17", true },
        { "output removed", [&] { output.deleteFile(); }, "-17", true },
        { "output replaced", [&] { output.replaceWithText ("not audio"); }, "-17", true },
        { "sidecar removed", [&] { sidecarFor (output).deleteFile(); }, "-17", true },
    };
    for (const auto& c : cases)
    {
        c.change();
        const auto before = identityOf (output);
        ASSERT_EQ (run (c.target), kExitDone) << c.what;
        EXPECT_EQ (identityOf (output) != before, c.rendered) << c.what;
        EXPECT_NEAR (measure (readFile (output)).integratedLufs, juce::String (c.target).getDoubleValue(), 0.1) << c.what;
    }
}

// A pending file left by a killed run is removed by the next run that owns that output; another
// output's is left alone, and so is every file of rows in other shards.
TEST (ManifestBatch, StalePendingFilesOfOwnRowsAreRemoved)
{
    ScratchFolder dir ("stale");
    for (const auto* name : { "a.wav", "b.wav", "c.wav" })
        writeFile (dir / name, atLoudness (noise (2, kFs), -25.0), kFs, 16);
    const auto out = dir / "out";
    out.createDirectory();
    const juce::File leftovers[] = { out.getChildFile (".a_temp1f2e3d4c.mp3"), out.getChildFile (".b_temp99.mp3"),
                                     out.getChildFile (".c_temp0a.mp3"), out.getChildFile (".a.mp3.tavrinq7s_temp5.json"),
                                     out.getChildFile (".other_temp12.mp3") };
    for (const auto& f : leftovers)
        f.replaceWithText ("half");
    // Shard 0 of 2 owns a and c; with --format every output is an MP3.
    ASSERT_EQ (runBatchCommand ({ "--shard", "0/2", "--format", "mp3", "-o", out.getFullPathName(), (dir / "a.wav").getFullPathName(),
                                  (dir / "b.wav").getFullPathName(), (dir / "c.wav").getFullPathName() }),
               kExitDone);
    EXPECT_TRUE (out.getChildFile ("a.mp3").existsAsFile() && out.getChildFile ("c.mp3").existsAsFile());
    EXPECT_FALSE (out.getChildFile ("b.mp3").exists());
    const bool kept[] = { false, true, false, false, true };
    for (size_t i = 0; i < std::size (kept); ++i)
        EXPECT_EQ (leftovers[i].exists(), kept[i]) << leftovers[i].getFileName();
}
