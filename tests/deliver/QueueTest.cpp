// The queue, the settings store and the runner, without a window.
#include "DeliverTestUtils.h"

#include "deliver/DeliveryQueue.h"
#include "deliver/JobRunner.h"

#include <gtest/gtest.h>

using namespace tavrin::deliver;
using namespace tavrin::deliver::test;

// Settings are saved by one store and read by a fresh one. The saved file is then edited with
// out-of-range values: a -90 target comes back as -50, format "exe" as "wav", and bitrate 7 as
// 128.
TEST (DeliverySettings, RememberedBetweenRunsAndCheckedWhenRead)
{
    ScratchFolder folder;
    const auto file = folder / "settings.xml";
    DeliveryChoice chosen;
    chosen.standard = "";
    chosen.targetLufs = -19.5;
    chosen.ceilingDbtp = -2.0;
    chosen.preset = "TalkShow_Natural_-16LUFS";
    chosen.outputFolder = folder.folder;
    chosen.format = "opus";
    chosen.bitrateKbps = 96;
    SettingsStore (file).save (chosen);

    const auto read = SettingsStore (file).load();
    EXPECT_EQ (read.standard, "");
    EXPECT_EQ (read.targetLufs, -19.5);
    EXPECT_EQ (read.ceilingDbtp, -2.0);
    EXPECT_EQ (read.preset, chosen.preset);
    EXPECT_EQ (read.outputFolder, folder.folder);
    EXPECT_EQ (read.format, "opus");
    EXPECT_EQ (read.bitrateKbps, 96);

    // A file edited by hand, or by another version, does not put bad values into a render.
    file.replaceWithText (file.loadFileAsString()
                              .replace ("\"-19.5\"", "\"-90\"")
                              .replace ("\"opus\"", "\"exe\"")
                              .replace ("\"96\"", "\"7\""));
    const auto checked = SettingsStore (file).load();
    EXPECT_EQ (checked.targetLufs, -50.0);
    EXPECT_EQ (checked.format, "wav");
    EXPECT_EQ (checked.bitrateKbps, 128);
}

// With a standard chosen, no explicit target or bitrate reaches the renderer's options. With a
// custom choice the figures pass through. The output takes the input's base name with the chosen
// format's extension.
TEST (DeliverySettings, OptionsForTheRenderer)
{
    DeliveryChoice c;
    c.standard = "ebu-r128";
    c.format = "wav";
    auto options = optionsFor (c);
    ASSERT_NE (options.standard, nullptr);
    EXPECT_FALSE (options.targetLufs.has_value());
    EXPECT_FALSE (options.bitrateKbps.has_value());

    c.standard = "";
    c.targetLufs = -18.0;
    c.ceilingDbtp = -1.5;
    c.format = "mp3";
    c.bitrateKbps = 192;
    options = optionsFor (c);
    EXPECT_EQ (options.standard, nullptr);
    EXPECT_EQ (options.targetLufs, -18.0);
    EXPECT_EQ (options.ceilingDbtp, -1.5);
    EXPECT_EQ (options.bitrateKbps, 192);
    EXPECT_EQ (outputFor (juce::File ("/in/show.flac"), c).getFileName(), "show.mp3");
}

// Empty files are enough, since only names decide membership. From the folder, audio files (any
// extension case, subfolders included) are taken in path order; the hidden WAV, the text file and
// the image are not. notes.txt is named directly and so is queued as given.
TEST (DeliveryQueue, FoldersAddTheirAudioFilesInPathOrder)
{
    ScratchFolder folder;
    for (const auto* name : { "b.wav", "a.FLAC", "sub/c.mp3", "notes.txt", ".hidden.wav", "cover.jpg" })
        (folder / name).create();
    DeliveryQueue queue;
    queue.add ({ folder.folder.getFullPathName(), (folder / "notes.txt").getFullPathName() });
    juce::StringArray names;
    for (const auto& job : queue.jobs())
        names.add (job->input.getFileName());
    // A file named on its own is taken as it is: the row will say why it cannot be read.
    EXPECT_EQ (names.joinIntoString (","), "a.FLAC,b.wav,c.mp3,notes.txt");
}

// show.wav and show.flac both map to show.wav in the output folder. The second fails, leaving two
// jobs ready. A second submit returns nothing.
TEST (DeliveryQueue, TwoFilesForOneOutputLeaveTheSecondUnrendered)
{
    ScratchFolder folder;
    DeliveryQueue queue;
    queue.add ({ (folder / "in/show.wav").getFullPathName(), (folder / "in/show.flac").getFullPathName(),
                 (folder / "in/other.wav").getFullPathName() });
    const auto ready = queue.submit (podcastInto (folder.folder), nullptr);
    ASSERT_EQ (ready.size(), 2u);
    EXPECT_EQ (ready[1]->input.getFileName(), "other.wav");
    const auto& clash = *queue.jobs()[1];
    EXPECT_EQ (clash.state.load(), JobState::failed);
    EXPECT_EQ (clash.error, "an earlier file already writes " + (folder / "show.wav").getFullPathName());
    EXPECT_EQ (queue.counts().failed, 1);
    EXPECT_TRUE (queue.submit (podcastInto (folder.folder), nullptr).empty()) << "submitted twice";
}

// Two runner threads: the 40-second file is cancelled once its progress is between 10% and 90% of
// a pass, while the short one runs on. Afterwards only the short file's output may be in the
// folder.
TEST (DeliveryRunner, CancelledMidFileLeavesNothingAndTheOthersFinish)
{
    ScratchFolder folder;
    const auto out = folder / "out";
    out.createDirectory();
    writeWav (folder / "long.wav", programme (false, 40.0, -24.0));
    writeWav (folder / "short.wav", programme (true, 3.0, -24.0));

    DeliveryQueue queue;
    queue.add ({ (folder / "long.wav").getFullPathName(), (folder / "short.wav").getFullPathName() });
    JobRunner runner (2);
    runner.add (queue.submit (podcastInto (out), nullptr));
    auto& longJob = *queue.jobs()[0];
    auto& shortJob = *queue.jobs()[1];

    ASSERT_TRUE (waitUntil ([&] { return longJob.pass.load() >= 1 && longJob.passFraction.load() > 0.1f; }, 60000));
    EXPECT_LT (longJob.passFraction.load(), 0.9f) << "the fixture is too short to cancel mid-pass";
    queue.cancel (longJob);
    ASSERT_TRUE (waitUntil ([&] { return longJob.isFinished() && shortJob.isFinished(); }, 60000));

    EXPECT_EQ (longJob.state.load(), JobState::cancelled);
    EXPECT_EQ (longJob.errorText(), "cancelled: nothing written");
    EXPECT_EQ (shortJob.state.load(), JobState::done) << shortJob.error;
    EXPECT_EQ (filesIn (out).joinIntoString (","), "short.wav") << "a pending or partial file was left";
}

// One runner thread and three 30-second files, so two are still waiting when cancelAll comes. All
// three must end cancelled with nothing written, and the counts report them as failed.
TEST (DeliveryRunner, CancelAllStopsTheRunningAndTheWaiting)
{
    ScratchFolder folder;
    const auto out = folder / "out";
    out.createDirectory();
    for (const auto* name : { "one.wav", "two.wav", "three.wav" })
        writeWav (folder / name, programme (false, 30.0, -24.0));

    DeliveryQueue queue;
    queue.add ({ folder.folder.getFullPathName() });
    JobRunner runner (1);
    runner.add (queue.submit (podcastInto (out), nullptr));
    const auto& first = *queue.jobs()[0];
    ASSERT_TRUE (waitUntil ([&] { return first.passFraction.load() > 0.1f; }, 60000));
    queue.cancelAll();
    ASSERT_TRUE (waitUntil ([&] { return ! queue.isRunning(); }, 60000));

    for (const auto& job : queue.jobs())
        EXPECT_EQ (job->state.load(), JobState::cancelled) << job->input.getFileName();
    EXPECT_EQ (filesIn (out).size(), 0) << filesIn (out).joinIntoString (",");
    EXPECT_EQ (queue.counts().failed, 3) << "the summary counts a cancelled file as not delivered";
}
