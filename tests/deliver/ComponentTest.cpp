// The window's parts painted into images, without a display.
#include "DeliverTestUtils.h"

#include "deliver/DeliverWindow.h"
#include "deliver/QueueRow.h"
#include "deliver/ResultView.h"
#include "deliver/SettingsBar.h"
#include "gui/OlventColours.h"
#include "report/LoudnessPlot.h"

#include <gtest/gtest.h>

using namespace tavrin::deliver;
using namespace tavrin::deliver::test;
using tavrin::render::RenderResult;

namespace
{
// Pixels in the area that are not the colour `background`.
int inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // Exact ARGB comparison: any pixel that differs, anti-aliased edges included, counts as ink.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getPixelARGB().getNativeARGB() != background.getPixelARGB().getNativeARGB();
    return count;
}

// Each of red, green and blue must be within the tolerance, and alpha is ignored. An empty area
// means the whole image.
int pixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 24, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                     && std::abs (p.getBlue() - colour.getBlue()) <= tolerance;
        }
    return count;
}

juce::Image snapshot (juce::Component& c)
{
    // Children are included, at scale 1, so pixel positions match component coordinates.
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// A delivered result with figures and a picture of a programme that swells towards the target.
RenderResult deliveredResult (bool met, const juce::String& reason = {})
{
    // The figures feed the row texts checked below: output -16.0 when met, -13.1 when not, and 2
    // or 3 passes. Only the number of passes is used.
    RenderResult r;
    r.sampleRate = kFs;
    r.frames = 20 * kFs;
    r.input = { -23.4, 6.1, -3.2, -3.5 };
    r.output = { met ? -16.0 : -13.1, 4.2, -1.1, -1.2 };
    r.delivery.met = met;
    r.delivery.reason = reason;
    r.delivery.passes.resize (met ? 2 : 3);
    auto plot = std::make_shared<tavrin::render::LoudnessPlot> (20.0, -16.0f);
    // There are 200 rows at 0.1 s, covering 20 s. Output loudness rises from -30 to -16 LUFS (i =
    // 200 gives -30 + 14), reaching the plot's target at -16. Input rises from -35 to -23.
    for (int i = 1; i <= 200; ++i)
    {
        tavrin::render::MeterRow row {};
        row.timeSeconds = i * 0.1;
        row.momentaryLufs = row.shortTermLufs = (float) (-30.0 + 14.0 * i / 200.0);
        row.gainReductionDb.fill (-2.0f);
        plot->addOutputRow (row);
        plot->addInputLoudness (i * 0.1, -35.0 + 12.0 * i / 200.0);
    }
    plot->setTitle ("TavrinQ7s  |  test.wav", "");
    r.plot = plot;
    return r;
}

// A submitted 83-second job with a path under /tmp; callers set the state and whatever that state
// needs.
JobPtr jobIn (JobState state, const juce::String& name = "episode.wav")
{
    auto job = std::make_shared<DeliveryJob> (juce::File ("/tmp/" + name));
    job->submitted = true;
    job->durationSeconds = 83.0;
    job->state = state;
    return job;
}

JobPtr deliveredJob (bool met, const juce::String& reason = {})
{
    auto job = jobIn (JobState::done);
    job->result = deliveredResult (met, reason);
    return job;
}

JobPtr runningJob (int pass, float fraction)
{
    auto job = jobIn (JobState::running);
    job->pass = pass;
    job->passFraction = fraction;
    return job;
}

JobPtr failedJob (const juce::String& error)
{
    auto job = jobIn (JobState::failed, "broken.wav");
    job->error = error;
    return job;
}

// Pixels of the colour in a row's lower half, where its progress bar is.
int barPixels (const JobPtr& job, juce::Colour colour)
{
    QueueRow row (job);
    row.setSize (1100, QueueRow::rowHeight);
    // Only the lower half of the row is searched, at tolerance 8, so status text in the upper half
    // is not counted.
    return pixelsNear (snapshot (row), colour, 8, { 0, QueueRow::rowHeight / 2, 1100, QueueRow::rowHeight / 2 });
}

// Members are built in declaration order, so the folder exists before the store and the component
// use it.
struct Window
{
    ScratchFolder folder;
    SettingsStore store { folder / "settings.xml" };
    DeliverComponent component { store, 1 };
};
} // namespace

// The hint is looked for in a 700x40 band centred in the queue, as non-background pixels. Once a
// real file is added, the same band must show no ink at all.
TEST (DeliverWindow, EmptyQueueShowsTheDropHintUntilFilesArrive)
{
    Window w;
    const auto queueArea = w.component.getQueueArea();
    ASSERT_GT (queueArea.getHeight(), QueueRow::rowHeight * 2);
    const auto hintBand = queueArea.withSizeKeepingCentre (700, 40);
    EXPECT_GT (inkIn (snapshot (w.component), hintBand, olventColours::softblack), 500) << "no drop hint in the empty queue";

    // One second of speech at -23 LUFS is enough for a readable file.
    writeWav (w.folder / "a.wav", programme (true, 1.0, -23.0));
    w.component.addFiles ({ (w.folder / "a.wav").getFullPathName() });
    ASSERT_EQ (w.component.getRows().size(), 1u);
    EXPECT_EQ (inkIn (snapshot (w.component), hintBand, olventColours::softblack), 0) << "the hint stays over the queue";
}

// Both choices must round-trip through the bar. With a standard set, the bar reports that
// standard's figures (-24 and -2 for "atsc-a85") instead of the choice's own. The preset always
// comes back empty.
TEST (DeliverWindow, SettingsBarShowsAndReturnsTheChoice)
{
    ScratchFolder folder;
    DeliveryChoice custom;
    custom.standard = "";
    custom.targetLufs = -20.0;
    custom.ceilingDbtp = -1.5;
    custom.outputFolder = folder.folder;
    custom.format = "m4a";
    custom.bitrateKbps = 256;
    DeliveryChoice standard = podcastInto (folder.folder);
    standard.standard = "atsc-a85";
    standard.format = "flac";
    for (const auto& c : { custom, standard })
    {
        SettingsBar bar;
        bar.setChoice (c);
        const auto back = bar.getChoice();
        EXPECT_EQ (back.standard, c.standard);
        EXPECT_EQ (back.targetLufs, c.standard.isEmpty() ? c.targetLufs : -24.0) << "the standard's target is shown";
        EXPECT_EQ (back.ceilingDbtp, c.standard.isEmpty() ? c.ceilingDbtp : -2.0);
        EXPECT_EQ (back.format, c.format);
        EXPECT_EQ (back.bitrateKbps, c.bitrateKbps);
        EXPECT_EQ (back.outputFolder, c.outputFolder);
        EXPECT_EQ (back.preset, "");
    }
}

// Rows are stacked in one parent so a single snapshot can be searched for the green and red status
// colours.
TEST (DeliverWindow, RowsSayWhereEachFileIs)
{
    const struct
    {
        const char* what;
        JobPtr job;
        juce::String status, detail;
    } cases[] = {
        { "waiting", jobIn (JobState::waiting), "Waiting", "" },
        { "second pass", runningJob (2, 0.5f), "Pass 2", "" },
        { "met", deliveredJob (true), "Met", "In -23.4 LUFS   Out -16.0 LUFS   -1.1 dBTP   Range 4.2 LU   2 passes" },
        { "not met", deliveredJob (false, "reaches at most -13.1 LUFS at -1.0 dBTP with these settings"),
          "Not met: reaches at most -13.1 LUFS at -1.0 dBTP with these settings",
          "In -23.4 LUFS   Out -13.1 LUFS   -1.1 dBTP   Range 4.2 LU   3 passes" },
        { "failed", failedJob ("cannot read broken.wav: not an audio file"), "Failed", "cannot read broken.wav: not an audio file" },
        { "cancelled", jobIn (JobState::cancelled), "Cancelled", "cancelled: nothing written" },
    };
    juce::Component queue;
    queue.setSize (1100, QueueRow::rowHeight * (int) std::size (cases));
    std::vector<std::unique_ptr<QueueRow>> rows;
    for (const auto& c : cases)
    {
        auto& row = *rows.emplace_back (std::make_unique<QueueRow> (c.job));
        row.setBounds (0, QueueRow::rowHeight * (int) (rows.size() - 1), 1100, QueueRow::rowHeight);
        queue.addAndMakeVisible (row);
        EXPECT_EQ (row.statusText(), c.status) << c.what;
        EXPECT_EQ (row.detailText(), c.detail) << c.what;
    }
    const auto image = snapshot (queue);
    // More than 20 pixels near each colour, within the default tolerance of 24, counts as the
    // colour being shown.
    EXPECT_GT (pixelsNear (image, juce::Colour (0xff69db7c)), 20) << "the met row's status is not green";
    EXPECT_GT (pixelsNear (image, juce::Colour (0xffff6b6b)), 20) << "the failed row's error is not red";
}

// Progress is checked for rough proportion: half the pass must give between 1.5 and 2.5 times the
// blue of a quarter. E.g. 2000 pixels at a quarter needs between 3000 and 5000 at half.
TEST (DeliverWindow, ProgressBarFollowsThePass)
{
    const auto blue = olventColours::blue.withAlpha (1.0f);
    EXPECT_EQ (barPixels (jobIn (JobState::waiting), blue), 0);
    EXPECT_GT (barPixels (jobIn (JobState::waiting), olventColours::darkGrey), 1000) << "a waiting row shows an empty bar";
    const int quarter = barPixels (runningJob (2, 0.25f), blue);
    const int half = barPixels (runningJob (2, 0.5f), blue);
    EXPECT_GT (quarter, 1000);
    EXPECT_GT (half, quarter * 3 / 2);
    EXPECT_LT (half, quarter * 5 / 2);
}

// At two sizes the empty view must show no target colour. After a result is shown, the target line
// must cover more than a quarter of the width and the short-term curve more than a third.
TEST (DeliverWindow, ResultPictureIsDrawnAtTheViewsSize)
{
    const juce::Colour target (0xffc2255c), shortTerm (0xffd9480f);
    for (const auto size : { juce::Point<int> (1160, 420), juce::Point<int> (1600, 900) })
    {
        ResultView view;
        view.setSize (size.x, size.y);
        const auto empty = snapshot (view);
        EXPECT_EQ (pixelsNear (empty, target, 10), 0);

        view.show (deliveredJob (true));
        const auto image = snapshot (view);
        EXPECT_GT (pixelsNear (image, target, 45), size.x / 4) << "no target line at " << size.x << "x" << size.y;
        EXPECT_GT (pixelsNear (image, shortTerm, 10), size.x / 3) << "no short-term loudness at " << size.x;
        // The picture fills the view: its white ground reaches the bottom right corner's margin.
        EXPECT_EQ (image.getPixelAt (size.x - 20, size.y - 12), juce::Colour (0xffffffff));
    }
}

TEST (DeliverWindow, PlotDrawnIntoBoundsStaysInThem)
{
    const auto result = deliveredResult (true);
    // The black ground makes anything drawn outside the bounds count as ink in the checks below.
    // The top, left and bottom margins are checked.
    juce::Image image (juce::Image::RGB, 1400, 900, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        result.plot->draw (g, { 100, 50, 1200, 800 });
    }
    EXPECT_EQ (inkIn (image, { 0, 0, 1400, 50 }, juce::Colours::black), 0);
    EXPECT_EQ (inkIn (image, { 0, 0, 100, 900 }, juce::Colours::black), 0);
    EXPECT_EQ (inkIn (image, { 0, 850, 1400, 50 }, juce::Colours::black), 0);
    // Just inside the bounds' corner the plot's white ground must be present.
    EXPECT_EQ (image.getPixelAt (110, 60), juce::Colour (0xffffffff));
}
