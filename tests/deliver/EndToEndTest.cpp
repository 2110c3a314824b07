// The window on a display: files added, delivered to the end, a result selected and the window
// saved as a screenshot. Skipped without a display (ctest runs it under xvfb-run).
#include "DeliverTestUtils.h"

#include "deliver/DeliverWindow.h"

#include <gtest/gtest.h>

using namespace tavrin::deliver;
using namespace tavrin::deliver::test;

// Needs DISPLAY, since the window is shown. Two real programmes and a text file named .wav are
// queued, delivered to the podcast standard and checked on disk. The text file must fail with a
// one-line error naming it, and only the two audio files may be written.
TEST (DeliverApp, DeliversTheQueueAndShowsTheResult)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    ScratchFolder folder;
    const auto out = folder / "delivered";
    out.createDirectory();
    writeWav (folder / "interview.wav", programme (true, 6.0, -26.0));
    writeWav (folder / "jingle.wav", programme (false, 5.0, -20.0));
    (folder / "notes.wav").replaceWithText ("these are notes, not audio");

    SettingsStore store (folder / "settings.xml");
    store.save (podcastInto (out));
    DeliverWindow window (store);
    window.setVisible (true);
    auto& app = window.getContent();
    app.addFiles ({ (folder / "interview.wav").getFullPathName(), (folder / "notes.wav").getFullPathName(),
                    (folder / "jingle.wav").getFullPathName() });
    const auto& waiting = *app.getQueue().jobs()[0];
    // The duration must be known while the job is still waiting, before delivery starts.
    EXPECT_TRUE (pumpUntil ([&] { return waiting.durationSeconds.load() > 0.0; }, 10000)) << "no duration while it waits";
    EXPECT_NEAR (waiting.durationSeconds.load(), 6.0, 1e-6);
    app.deliverAll();
    // Up to four minutes for the whole queue, pumped through the message loop.
    ASSERT_TRUE (pumpUntil ([&] { return ! app.getQueue().isRunning(); }, 240000)) << "the queue did not finish";

    const auto& jobs = app.getQueue().jobs();
    ASSERT_EQ (jobs.size(), 3u);
    for (const auto* name : { "interview.wav", "jingle.wav" })
    {
        const auto stats = measureFile (out.getChildFile (name));
        // Within 0.1 LU of -16 LUFS and at or below -1 dBTP, for both the speech and the music
        // file.
        EXPECT_NEAR (stats.integratedLufs, -16.0, 0.1) << name;
        EXPECT_LE (stats.truePeakDbtp, -1.0) << name;
    }
    EXPECT_TRUE (jobs[0]->met()) << jobs[0]->result->delivery.reason;
    EXPECT_TRUE (jobs[2]->met()) << jobs[2]->result->delivery.reason;
    const auto& bad = *app.getRows()[1];
    EXPECT_EQ (bad.statusText(), "Failed");
    EXPECT_TRUE (bad.detailText().contains ("notes.wav")) << bad.detailText();
    EXPECT_FALSE (bad.detailText().containsChar ('\n'));
    EXPECT_EQ (filesIn (out).joinIntoString (","), "interview.wav,jingle.wav");

    app.select (jobs[0]);
    // The condition never holds, so this just runs the message loop for 300 ms to let the
    // selection reach the view.
    pumpUntil ([] { return false; }, 300);
    EXPECT_EQ (app.getResultView().getJob(), jobs[0]);

    // The screenshot goes under the build directory, replacing any earlier one.
    const auto shot = juce::File (TAVRIN_BUILD_DIR).getChildFile ("screenshots/deliver.png");
    shot.getParentDirectory().createDirectory();
    shot.deleteFile();
    juce::FileOutputStream stream (shot);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat png;
    EXPECT_TRUE (png.writeImageToStream (app.createComponentSnapshot (app.getLocalBounds(), true, 1.0f), stream));
}
