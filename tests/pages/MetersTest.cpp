/*
 * Tests the meter components on their own: each meter reads its values through lambdas that
 * capture fixture fields or locals, and calls them only when poll() runs, so a test changes a
 * value and polls again to stand for the next timer tick. Held values and reset counts depend on
 * call order: poll, change, poll, then reset and poll once more. Results are checked through state
 * accessors and through pixels of a fresh snapshot. Translucent fills are compared against colours
 * composed with over() on the background, within the small tolerance of sameRgb.
 */
#include "PageTestUtils.h"

#include "gui/OlventColours.h"
#include "gui/OlventLoudnessButton.h"
#include "gui/meters/LUFSMultiPaint.h"
#include "gui/meters/MeterScale.h"
#include "gui/meters/OlventGRMeter.h"
#include "gui/meters/OlventLUFSReading.h"
#include "gui/meters/OlventLabelledGateMeter.h"
#include "gui/meters/OlventLevelsMeter.h"
#include "gui/meters/OlventLoudnessMeter.h"
#include "gui/meters/OlventLoudnessMultiMeter.h"

#include <gtest/gtest.h>

using namespace tavrin::test;

namespace
{
// Levels meter whose four readings the test sets.
struct LevelsFixture
{
    // The first two callbacks return peak and the last two return rms. Starting both at -61 gives
    // the bottom-of-scale hold that the unprepared test expects.
    float peak = -61.0f, rms = -61.0f;
    // The callbacks capture this, so writing peak or rms and then polling is how a test feeds the
    // meter a new reading.
    OlventLevelsMeter meter { { [this] { return peak; }, [this] { return peak; }, [this] { return rms; }, [this] { return rms; } } };

    // The 150 x 374 size fixes the bar geometry that every row number in these tests depends on.
    LevelsFixture() { meter.setSize (150, 374); }

    // Colour of the left bar's pixel at (x, y) in bar coordinates.
    juce::Colour barPixel (int x, int y)
    {
        // Adds the left bar's origin so that callers can give rows in bar coordinates. Each call
        // takes a new snapshot, so it always shows the latest poll.
        const auto bar = meter.getLeftBar().getBounds();
        return pixel (snapshot (meter), bar.getX() + x, bar.getY() + y);
    }
};
} // namespace

TEST (LevelsMeter, HoldLineColourFollowsHeldPeak)
{
    struct Case
    {
        float peakDb;
        // For example, -30 gives 30 * -312 / 70 + 313 = 179.3, which becomes row 179.
        int holdRow; // (hold + 60) * (1 - 313) / 70 + 313, truncated
        juce::Colour colour;
    };
    // Following the formula, -30, -0.5 and +0.5 land on rows 179, 47 and 43. The cases sit in
    // three colour bands: grey well below 0 dB, orange just below it, red above it.
    for (const auto& c : { Case { -30.0f, 179, olventColours::brightGrey },
                           Case { -0.5f, 47, olventColours::orange },
                           Case { 0.5f, 43, juce::Colours::red } })
    {
        LevelsFixture f;
        f.peak = c.peakDb;
        f.meter.poll();
        // Checking two adjacent rows requires the hold line to be at least two pixels tall,
        // starting at holdRow.
        EXPECT_TRUE (sameRgb (f.barPixel (17, c.holdRow), c.colour)) << c.peakDb;
        EXPECT_TRUE (sameRgb (f.barPixel (17, c.holdRow + 1), c.colour)) << c.peakDb;
    }
}

TEST (LevelsMeter, UnpreparedReadingsShowEmptyBarsAndBottomHold)
{
    LevelsFixture f;
    f.meter.poll();
    // Row 150 is inside the bar but above any fill at -61, so it shows the bare background.
    EXPECT_TRUE (sameRgb (f.barPixel (17, 150), olventColours::lightBlack));
    EXPECT_EQ (f.meter.getLeftBar().getHold(), -61.0f);
    EXPECT_EQ (SingleChannelPaint::holdColour (-61.0f), olventColours::brightGrey);
}

TEST (LevelsMeter, HeldPeakFallsAtTheSecondReset)
{
    LevelsFixture f;
    f.peak = 0.5f;
    // The first poll sets the hold to 0.5. The second poll, at -30, must leave it there, because
    // the hold only follows the reading when resetHolds() is called.
    f.meter.poll();
    f.peak = -30.0f;
    f.meter.poll();
    EXPECT_EQ (f.meter.getLeftBar().getHold(), 0.5f);
    f.meter.resetHolds();
    // resetHolds() takes the present reading, -30, and not the bottom of the scale.
    EXPECT_EQ (f.meter.getLeftBar().getHold(), -30.0f);
    // Row 43 held the old 0.5 line. After the reset it may show either the translucent peak fill
    // or the bare background, so both are accepted.
    EXPECT_TRUE (sameRgb (f.barPixel (17, 43), over (olventColours::lightBlack, olventColours::blue.withAlpha ((juce::uint8) 0x80)))
                 || sameRgb (f.barPixel (17, 43), olventColours::lightBlack));
    // Row 179 is where the new -30 hold line is drawn.
    EXPECT_TRUE (sameRgb (f.barPixel (17, 179), olventColours::brightGrey));
}

TEST (LevelsMeter, RmsBarSolidOverTranslucentPeakBar)
{
    LevelsFixture f;
    f.peak = 0.0f;   // 268 px
    f.rms = -30.0f;  // 134 px
    f.meter.poll();
    const auto solid = over (olventColours::lightBlack, olventColours::blue);
    const auto translucent = over (olventColours::lightBlack, olventColours::blue.withAlpha ((juce::uint8) 0x80));
    // With 0 dB at row 45 and -30 at row 179 (by the formula above), row 300 lies inside both
    // fills, row 120 inside the peak fill only, and row 30 above both.
    EXPECT_TRUE (sameRgb (f.barPixel (17, 300), solid));
    EXPECT_TRUE (sameRgb (f.barPixel (17, 120), translucent));
    EXPECT_TRUE (sameRgb (f.barPixel (17, 30), olventColours::lightBlack));
}

TEST (GRMeter, ReadoutAndBarDepth)
{
    struct Case
    {
        float rangeDb, valueDb;
        const char* text;
        int blueRows; // rows of bar hanging from the top
    };
    // With a -10 range, -12.3 goes past full scale and reads "MAX" over all 250 rows, and -5 fills
    // half of them (125). With a -40 range, -10 fills a quarter, 62.5 truncated to 62. At 0 dB no
    // bar is drawn.
    for (const auto& c : { Case { -10.0f, -12.3f, "MAX", 250 },
                           Case { -10.0f, -5.0f, "-5.0", 125 },
                           Case { -40.0f, -10.0f, "-10.0", 62 },
                           Case { -40.0f, 0.0f, "+0.0", 0 } })
    {
        float v = c.valueDb;
        OlventGRMeter meter ([&v] { return v; }, "LIM", " dB", c.rangeDb);
        meter.setSize (88, 286);
        meter.poll();
        EXPECT_EQ (meter.getValueText(), c.text);
        const auto image = snapshot (meter);
        // The bar starts at x 26, so x 44 falls inside its 35-pixel width.
        const int x = 44, y0 = 22; // bar at ((88 - 35) / 2, 15 + 7)
        const auto blue = over (olventColours::softblack, olventColours::blue);
        // Samples are taken two rows inside and two rows past the bar's end. The guards skip a
        // sample that would fall outside the 250-row bar.
        if (c.blueRows > 2)
        {
            EXPECT_TRUE (sameRgb (pixel (image, x, y0 + c.blueRows - 2), blue)) << c.valueDb;
        }
        if (c.blueRows < 248)
        {
            EXPECT_TRUE (sameRgb (pixel (image, x, y0 + c.blueRows + 2), olventColours::lightBlack)) << c.valueDb;
        }
    }
}

// Gain-reduction and loudness read-outs show a value that rounds to zero as "+0.0", never as
// "-0.0" (nor "+-0.0" for a negative zero). Halves round away from zero, as in the meter log.
TEST (Readouts, ZeroHasNoMinusSign)
{
    struct Case
    {
        float value;
        const char* text;
    };
    for (const auto& c : { Case { -0.04f, "+0.0" }, Case { -0.0f, "+0.0" }, Case { 0.0f, "+0.0" },
                           Case { 0.04f, "+0.0" }, Case { -0.06f, "-0.1" }, Case { -0.25f, "-0.3" } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_EQ (meterScale::signedOneDecimal (c.value), juce::String (c.text));

        // The first poll at -5.0 puts different text in the meter, so the expected text can only
        // come from the second poll.
        float v = -5.0f;
        OlventGRMeter meter ([&v] { return v; }, "LU G/R", " LU", -10.0f);
        meter.poll();
        v = c.value;
        meter.poll();
        EXPECT_EQ (meter.getValueText(), juce::String (c.text));

        OlventLUFSReading reading ([&v] { return v; }, "INTEGRATED ");
        reading.poll();
        // The label's own trailing space plus two more spaces separate the name from the value.
        EXPECT_EQ (reading.getText(), juce::String ("INTEGRATED   ") + c.text + " LUFS");

        OlventLoudnessButton button;
        button.value = c.value;
        EXPECT_EQ (button.getDisplayText(), juce::String (c.text));
    }
}

TEST (LabelledGateMeter, LampPlacementAndColour)
{
    int state = 0;
    OlventLabelledGateMeter right ([&] { return state; }, "FREEZE", labelRight, olventColours::blue);
    OlventLabelledGateMeter left ([&] { return state; }, "PAUSE", labelLeft, olventColours::yellow);
    right.setSize (218, 56);
    left.setSize (218, 56);
    // labelRight puts the lamp near the left edge and labelLeft near the right edge (218 - 24 =
    // 194). Both lamps sit at half the 56-pixel height.
    EXPECT_EQ (right.getLampCentre(), juce::Point<int> (23, 28));
    EXPECT_EQ (left.getLampCentre(), juce::Point<int> (194, 28));

    // Before any poll at state 1, the lamp is drawn dark.
    EXPECT_TRUE (sameRgb (pixel (snapshot (right), 23, 28), olventColours::lightBlack));
    state = 1;
    right.poll();
    left.poll();
    EXPECT_EQ (right.getState(), 1);
    EXPECT_TRUE (sameRgb (pixel (snapshot (right), 23, 28), olventColours::blue));
    EXPECT_TRUE (sameRgb (pixel (snapshot (left), 194, 28), olventColours::yellow));
}

namespace
{
struct LoudnessFixture
{
    float momentary = -60.0f;
    // The callback captures this, so writing momentary and then polling gives the meter its next
    // reading.
    OlventLoudnessMeter meter { [this] { return momentary; }, "Momentary", true };

    LoudnessFixture() { meter.setSize (161, 301); }

    juce::Colour holdLinePixel()
    {
        const auto& bar = meter.getBar();
        // holdLineY() is in bar coordinates. Adding the bar's origin, plus 17 across, turns it
        // into a meter pixel.
        return pixel (snapshot (meter), bar.getX() + 17, bar.getY() + bar.holdLineY());
    }
};
} // namespace

TEST (LoudnessMeter, HoldTurnsRedAfter750TicksAboveTarget)
{
    LoudnessFixture f;
    f.momentary = -15.0f;
    // This runs holdLimit - 1 polls above the target, one short of the limit, so the line is still
    // orange.
    for (int tick = 1; tick < OlventLoudnessMeter::holdLimit; ++tick)
        f.meter.poll();
    EXPECT_TRUE (sameRgb (f.holdLinePixel(), olventColours::orange));
    EXPECT_EQ (f.meter.getReadout().getDisplayColour(), olventColours::orange);

    // The holdLimit-th poll above the target turns both the hold line and the readout red. The
    // readout still shows the held -15.0.
    f.meter.poll();
    EXPECT_TRUE (sameRgb (f.holdLinePixel(), juce::Colours::red));
    EXPECT_EQ (f.meter.getReadout().getDisplayColour(), juce::Colours::red);
    EXPECT_EQ (f.meter.getReadout().getDisplayText(), "-15.0");

    // One tick at the target (after the held maximum restarted) clears the count.
    f.meter.resetHeld();
    f.momentary = -16.0f;
    f.meter.poll();
    EXPECT_EQ (f.meter.getBar().holdCount, 0);
    EXPECT_EQ (f.meter.getReadout().holdCount, 0);
    // Going back above the target starts a new count, so the line is orange again and not red.
    f.momentary = -15.0f;
    f.meter.poll();
    EXPECT_TRUE (sameRgb (f.holdLinePixel(), olventColours::orange));
}

TEST (LoudnessMeter, TargetMovesTheColourRules)
{
    LoudnessFixture f;
    f.momentary = -24.0f;
    f.meter.poll();
    EXPECT_TRUE (sameRgb (f.holdLinePixel(), olventColours::brightGrey));

    // Moving the target clears the held value to noReading. The same -24 reading then takes a new
    // colour purely because of the new target.
    f.meter.setTarget (-23.0f);
    EXPECT_EQ (f.meter.getHeld(), OlventLoudnessMeter::noReading);
    f.meter.poll();
    EXPECT_TRUE (sameRgb (f.holdLinePixel(), olventColours::orange));
    EXPECT_EQ (f.meter.getReadout().target, -23.0f);
}

TEST (LoudnessMeter, ResetDropsHeldToPresentLoudness)
{
    LoudnessFixture f;
    f.momentary = -10.0f;
    f.meter.poll();
    f.momentary = -30.0f;
    f.meter.poll();
    // The held value keeps the maximum, -10, through the quieter poll.
    EXPECT_EQ (f.meter.getReadout().value, -10.0f);
    f.meter.resetHeld();
    f.meter.poll();
    // After resetHeld(), the next poll takes the present -30 for both the readout and the bar's
    // hold.
    EXPECT_EQ (f.meter.getReadout().value, -30.0f);
    EXPECT_EQ (f.meter.getBar().hold, -30.0f);
}

TEST (LoudnessMeter, QuietProgrammeReadsMinusInf)
{
    LoudnessFixture f;
    f.momentary = -70.0f;
    f.meter.poll();
    EXPECT_EQ (f.meter.getReadout().getDisplayText(), "-Inf");
}

TEST (LoudnessMultiMeter, WindowFollowsTarget)
{
    float a = -23.0f, s = -22.0f, m = -21.0f;
    OlventLoudnessMultiMeter meter ([&] { return a; }, [&] { return s; }, [&] { return m; }, "LUFS");
    meter.setSize (207, 365);
    meter.setTarget (-23.0f);
    // The scale window spans 4 LU on each side of the target: -23 gives -27 to -19.
    EXPECT_EQ (meter.getScaleFloor(), -27.0f);
    EXPECT_EQ (meter.getScaleTop(), -19.0f);
    EXPECT_EQ (meter.getBar().floor, -27.0f);
    EXPECT_EQ (meter.getBar().top, -19.0f);
    EXPECT_EQ (meter.getReadout().target, -23.0f);
    // The arrow points at the middle of the scale, which is the target.
    EXPECT_NEAR (meter.getArrowTip().y, meter.scaleY (-23.0f), 1.0f);
    // scaleY maps the top of the window to y 22 and the floor 315 pixels lower, to y 337.
    EXPECT_NEAR (meter.scaleY (-27.0f), 22.0f + 315.0f, 0.01f);
    EXPECT_NEAR (meter.scaleY (-19.0f), 22.0f, 0.01f);

    // The arrow is drawn in orange at its tip.
    const auto tip = meter.getArrowTip();
    // The pixel sampled is six pixels left of the tip, on the tip's row.
    EXPECT_TRUE (sameRgb (pixel (snapshot (meter), (int) tip.x - 6, (int) tip.y), olventColours::orange));
}

TEST (LoudnessMultiMeter, PeakMarkerRestartsAfterFourSeconds)
{
    float a = -20.0f, s = -19.0f, m = -14.0f;
    OlventLoudnessMultiMeter meter ([&] { return a; }, [&] { return s; }, [&] { return m; }, "LUFS");
    meter.setSize (207, 365);
    meter.poll();
    // The first poll records -14 as the peak and places the marker there.
    EXPECT_EQ (meter.getBar().marker, -14.0f);
    m = -18.0f;
    // These polls are ticks 2 through 199. The quieter -18 must not replace the -14 peak while its
    // time runs.
    for (int tick = 2; tick < 200; ++tick)
        meter.poll();
    EXPECT_EQ (meter.getPeak(), -14.0f);
    meter.poll(); // the 200th tick since the peak
    EXPECT_EQ (meter.getPeak(), -60.0f);
    EXPECT_EQ (meter.getBar().marker, -14.0f); // stays until a new peak
    meter.poll();
    // Only the next poll after the peak restarted, at -18, moves the marker to the new peak.
    EXPECT_EQ (meter.getBar().marker, -18.0f);
}

TEST (LoudnessMultiMeter, ReadoutShowsHeldLongTermAndInfAtSilence)
{
    float a = -80.0f, s = -80.0f, m = -80.0f;
    OlventLoudnessMultiMeter meter ([&] { return a; }, [&] { return s; }, [&] { return m; }, "LUFS");
    meter.poll();
    // At -80 all three readings are silent, and the readout shows "-Inf".
    EXPECT_EQ (meter.getReadout().getDisplayText(), "-Inf");
    a = -17.0f;
    meter.poll();
    a = -19.0f;
    meter.poll();
    // The readout holds the highest long-term value, -17, through the drop to -19 until
    // resetHeld() is called.
    EXPECT_EQ (meter.getReadout().getDisplayText(), "-17.0");
    meter.resetHeld();
    meter.poll();
    EXPECT_EQ (meter.getReadout().getDisplayText(), "-19.0");
}

TEST (LUFSMultiPaint, StackedSegments)
{
    // 35 x 315: inner height 313, scale(v) = (v - floor) * 312 / 8 + 1 over -20 .. -12.
    struct Case
    {
        float longTerm, shortTerm, momentary;
        int a, b, c;
    };
    // The segments stack: each is the height above the one below it. Case 1: long-term -16 is 4 *
    // 39 + 1 = 157, short-term -14 is 235, so 78; momentary -13 is 274, so 39. A short-term value
    // below the long-term one gets 0, and momentary then measures from 157 (274 - 157 = 117).
    // Values below the floor give 0. Values above the top clamp the first segment to 313.
    for (const auto& c : { Case { -16.0f, -14.0f, -13.0f, 157, 78, 39 },
                           Case { -16.0f, -17.0f, -13.0f, 157, 0, 117 },
                           Case { -30.0f, -30.0f, -12.0f, 0, 0, 313 },
                           Case { -10.0f, -10.0f, -10.0f, 313, 0, 0 } })
    {
        LUFSMultiPaint bar;
        bar.setSize (35, 315);
        bar.floor = -20.0f;
        bar.top = -12.0f;
        bar.longTermValue = c.longTerm;
        bar.shortTermValue = c.shortTerm;
        bar.momentaryValue = c.momentary;
        const auto s = bar.segments();
        EXPECT_EQ (s.longTerm, c.a) << c.longTerm;
        EXPECT_EQ (s.shortTerm, c.b) << c.shortTerm;
        EXPECT_EQ (s.momentary, c.c) << c.momentary;
    }
}

TEST (LUFSReading, TextAndHold)
{
    float v = -23.0f;
    OlventLUFSReading reading ([&] { return v; }, "INTEGRATED ");
    reading.poll();
    EXPECT_EQ (reading.getText(), "INTEGRATED   -23.0 LUFS");
    v = -25.0f;
    reading.poll();
    // The reading keeps the earlier, higher value until resetHold() is called.
    EXPECT_EQ (reading.getShown(), -23.0f); // held until the 20 ms reset
    reading.resetHold();
    reading.poll();
    EXPECT_EQ (reading.getShown(), -25.0f);

    v = -80.0f;
    // The hold is reset before the -80 poll; otherwise the held -25 would stay on show.
    reading.resetHold();
    reading.poll();
    EXPECT_EQ (reading.getText(), "INTEGRATED   -Inf LUFS");
}
