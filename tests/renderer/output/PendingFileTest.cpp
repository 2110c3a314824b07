#include "input/Ffmpeg.h"
#include "output/AudioFileWriter.h"
#include "output/MediaFileWriter.h"
#include "output/PendingFile.h"
#include "RenderError.h"
#include "RenderTestUtils.h"

#include <functional>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
constexpr double kRate = 48000.0;

// One way of writing a pending file: a named file through its own stream, or an audio writer.
struct Writer
{
    std::function<void()> write, commit;
};
using MakeWriter = std::function<Writer (const juce::File& target)>;

Writer namedFile (const juce::File& target)
{
    auto file = std::make_shared<PendingFile> (target, "report");
    return { [file] { file->stream() << "{ \"new\": true }"; }, [file] { file->commit(); } };
}

template <typename OutputFileType>
Writer audioFile (std::shared_ptr<OutputFileType> file)
{
    return { [file] {
                const auto audio = noise (2, 4800);
                file->write (audio.getArrayOfReadPointers(), audio.getNumSamples());
            },
             [file] { file->commit(); } };
}

Writer wavFile (const juce::File& target)
{
    auto* format = outputFormatFor (formats(), target);
    return audioFile (std::make_shared<AudioFileWriter> (*format, target, kRate, 2, SampleFormat { 24, false }));
}

Writer mp3File (const juce::File& target)
{
    quietFfmpegLog(); // an abandoned encoder reports the frames it drops
    const Encoding encoding { lossyFormatFor (target), 128, kRate };
    return audioFile (std::make_shared<MediaFileWriter> (encoding, target, 2, MediaTags {}));
}

// Every file in the folder, hidden ones too.
int filesIn (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");
}
} // namespace

// Each way of writing leaves the target as it was, and no temporary file, until it commits;
// then the target is the new content, with nothing beside it.
TEST (PendingFile, TargetChangesOnlyOnCommitAndNothingIsLeftBehind)
{
    struct Case
    {
        const char* target;
        MakeWriter make;
    };
    const Case cases[] = { { "report.json", namedFile }, { "out.wav", wavFile }, { "out.mp3", mp3File } };
    for (const auto& c : cases)
    {
        ScratchFolder dir ("pending");
        const auto target = dir / c.target;
        target.replaceWithText ("old");
        {
            auto abandoned = c.make (target);
            abandoned.write();
            EXPECT_EQ (filesIn (dir.folder), 2) << c.target << ": the temporary file is beside the target";
        }
        EXPECT_EQ (target.loadFileAsString(), "old") << c.target << ": abandoned";
        EXPECT_EQ (filesIn (dir.folder), 1) << c.target << ": abandoned";

        auto committed = c.make (target);
        committed.write();
        committed.commit();
        EXPECT_GT (target.getSize(), 3) << c.target << ": committed";
        EXPECT_EQ (filesIn (dir.folder), 1) << c.target << ": committed";
    }
}

// Failures name the file's role and folder, or, for the audio output, the folder or the target
// alone; the target stays as it was.
TEST (PendingFile, FailuresNameTheFolderOrTheTarget)
{
    ScratchFolder dir ("pending-failures");
    const auto missing = dir / "missing";
    const auto target = dir / "out.mp3";
    target.replaceWithText ("old");
    struct Case
    {
        const char* name;
        std::function<void()> act;
        juce::String expected;
    };
    const Case cases[] = {
        { "named, no folder", [&] { PendingFile (missing.getChildFile ("plot.png"), "plot"); },
          "cannot write the plot to " + missing.getFullPathName() },
        { "audio, no folder", [&] { wavFile (missing.getChildFile ("out.wav")); }, "cannot write to " + missing.getFullPathName() },
        { "encoded, no folder", [&] { mp3File (missing.getChildFile ("out.mp3")); },
          "cannot write to " + missing.getFullPathName() + ": no such file or directory" },
        { "written by another writer, empty", [&] { PendingFile (target, {}, PendingFile::Opening::byWriter).commit(); },
          "cannot replace " + target.getFullPathName() },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (refusalOf (c.act), c.expected) << c.name;
        EXPECT_EQ (target.loadFileAsString(), "old") << c.name;
        EXPECT_EQ (filesIn (dir.folder), 1) << c.name;
    }
}
