/*
 * Replays each stored input of every fuzz target's corpus through that target's entry point and
 * expects an empty string back, so inputs kept from fuzzing become ordinary regression tests. Each
 * TEST names a corpus folder and its reader; replayCorpus finds the folder under the corpus root,
 * loads each file whole and feeds its bytes in.
 */
#include "fuzz/EntryPoints.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using EntryPoint = juce::String (*) (const uint8_t*, size_t);

// Pairs a corpus subfolder name with the function that consumes its inputs.
struct Target
{
    const char* folder;
    EntryPoint entry;
};

// Every input of a fuzzer's regression corpus, replayed through the fuzzer's entry point. The
// environment variable TAVRIN_FUZZ_CORPUS names another corpus root, e.g. a fuzzer's findings.
void replayCorpus (const Target& target)
{
    // The build-time corpus directory is used only when the environment variable is unset.
    const juce::File root (juce::SystemStats::getEnvironmentVariable ("TAVRIN_FUZZ_CORPUS", TAVRIN_FUZZ_CORPUS_DIR));
    const auto folder = root.getChildFile (target.folder);
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    // Sorting fixes the replay order, so failures are reported in the same order on each run.
    std::sort (files.begin(), files.end());
    // An empty or absent folder fails the test instead of passing with nothing replayed.
    ASSERT_FALSE (files.isEmpty()) << folder.getFullPathName();
    for (const auto& file : files)
    {
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        // An empty string means the input was accepted; any other string fails, reported with the
        // file name.
        EXPECT_EQ (target.entry (static_cast<const uint8_t*> (data.getData()), data.getSize()), juce::String())
            << file.getFileName();
    }
}
} // namespace

TEST (FuzzCorpus, SessionState) { replayCorpus ({ "session_state", tavrin::fuzz::restoreSessionState }); }
TEST (FuzzCorpus, PresetFile) { replayCorpus ({ "preset_file", tavrin::fuzz::loadPresetFile }); }
TEST (FuzzCorpus, RenderArguments) { replayCorpus ({ "render_arguments", tavrin::fuzz::parseRenderArguments }); }
TEST (FuzzCorpus, RenderInput) { replayCorpus ({ "render_input", tavrin::fuzz::readRenderInput }); }
TEST (FuzzCorpus, StreamInput) { replayCorpus ({ "stream_input", tavrin::fuzz::readStreamInput }); }
TEST (FuzzCorpus, MediaInput) { replayCorpus ({ "media_input", tavrin::fuzz::readMediaInput }); }
TEST (FuzzCorpus, DecodeVerdicts) { replayCorpus ({ "decode_verdicts", tavrin::fuzz::judgeDecodedStream }); }
