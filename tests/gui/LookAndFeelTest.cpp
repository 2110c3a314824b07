/*
 * Checks the embedded Roboto typeface and the drawing rules of OlventLookAndFeel: rotary knob
 * geometry, the threshold marker beside the meter scale, popup row sizes, the tick box, button
 * backgrounds and the fonts chosen for alert windows and combo boxes. Drawing tests paint into
 * transparent ARGB images and read single pixels back.
 */
#include "GuiTestUtils.h"

#include "gui/OlventColours.h"
#include "gui/OlventFonts.h"
#include "gui/OlventLookAndFeel.h"
#include "gui/presets/PresetManagerLookAndFeel.h"

#include <gtest/gtest.h>

using namespace tavrin::test;

TEST (Roboto, IsTheEmbeddedRobotoRegularMadeOnce)
{
    auto roboto = getRoboto();
    ASSERT_NE (roboto, nullptr);
    EXPECT_EQ (roboto->getName(), "Roboto");
    // The same pointer on a second call shows the typeface is made once and shared.
    EXPECT_EQ (roboto.get(), getRoboto().get());

    const auto font = robotoFont (15.0f);
    EXPECT_EQ (font.getTypefaceName(), "Roboto");
    EXPECT_GT (font.getStringWidthFloat ("PROCESSING"), 0.0f);
}

TEST (OlventLookAndFeel, RotaryGeometryOfA40PixelKnob)
{
    // For a 40-pixel square the radius 17 is 3 under half the width, and the arc radius 13 is that
    // radius less half the 8-pixel line.
    const auto geometry = OlventLookAndFeel::getRotaryGeometry ({ 0, 0, 40, 40 });
    EXPECT_FLOAT_EQ (geometry.radius, 17.0f);
    EXPECT_FLOAT_EQ (geometry.lineWidth, 8.0f);
    EXPECT_FLOAT_EQ (geometry.arcRadius, 13.0f);
    EXPECT_FLOAT_EQ (geometry.thumbDiameter, 12.8f);
}

TEST (OlventLookAndFeel, ThresholdMarkerPointsRightBesideTheMeterScale)
{
    // Half-way down a 270-pixel slider sits 135 pixels into the scale that starts 67 pixels down.
    const auto marker = OlventLookAndFeel::getThresholdMarker (4.0f, 0.0f, 10.0f, 270.0f, 135.0f).getBounds();
    // The marker is 12 wide and 18 high, centred on y 202, which is 67 plus 135.
    EXPECT_FLOAT_EQ (marker.getX(), 4.0f);
    EXPECT_FLOAT_EQ (marker.getY(), 202.0f - 9.0f);
    EXPECT_FLOAT_EQ (marker.getWidth(), 12.0f);
    EXPECT_FLOAT_EQ (marker.getHeight(), 18.0f);
}

TEST (OlventLookAndFeel, EveryPopupRowHasOneIdealSize)
{
    OlventLookAndFeel olvent;
    tavrin::PresetManagerLookAndFeel presetBar;
    struct Case { juce::LookAndFeel* lookAndFeel; int width; };
    for (auto c : { Case { &olvent, 150 }, Case { &presetBar, 245 } })
        for (bool separator : { false, true })
        {
            int w = 0, h = 0;
            // The width depends only on the look-and-feel, not on the long name, and a separator
            // row gets the same 25-pixel height as an item.
            c.lookAndFeel->getIdealPopupMenuItemSize ("A rather long preset name indeed", separator, 17, w, h);
            EXPECT_EQ (w, c.width);
            EXPECT_EQ (h, 25);
        }
}

TEST (OlventLookAndFeel, TickBoxIsARoundMarkBlueWhenTicked)
{
    OlventLookAndFeel lookAndFeel;
    juce::ToggleButton button;
    // Green stands in for the unticked colour, so the unticked centre must come from the button's
    // tick-disabled colour.
    button.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::green);

    for (bool ticked : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawTickBox (g, button, 0.0f, 0.0f, 20.0f, 20.0f, ticked, true, false, false);
        }
        const auto expected = ticked ? olventColours::blue : juce::Colours::green;
        EXPECT_TRUE (coloursClose (image.getPixelAt (10, 10).withAlpha (1.0f), expected.withAlpha (1.0f), 12))
            << "ticked " << ticked << ": " << image.getPixelAt (10, 10).toDisplayString (true);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // round, not square
    }
}

TEST (OlventLookAndFeel, ButtonBackgroundIsLightBlackAndHalfTransparentWhenDisabled)
{
    OlventLookAndFeel lookAndFeel;
    juce::TextButton button ("b");
    button.setSize (40, 20);

    auto centreOf = [&] {
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, false, false);
        return image.getPixelAt (20, 10);
    };

    const auto enabled = centreOf();
    EXPECT_TRUE (coloursClose (enabled, olventColours::lightBlack)) << enabled.toDisplayString (true);

    // Disabling the button halves the background's alpha to about 128 of 255.
    button.setEnabled (false);
    const auto disabled = centreOf();
    EXPECT_NEAR (disabled.getAlpha(), 128, 2);
}

TEST (OlventLookAndFeel, AlertAndComboFontsAreRoboto)
{
    OlventLookAndFeel lookAndFeel;
    juce::ComboBox box;
    struct Case { juce::Font font; float points; };
    for (const auto& c : { Case { lookAndFeel.getAlertWindowTitleFont(), 18.0f },
                           Case { lookAndFeel.getAlertWindowMessageFont(), 16.0f },
                           Case { lookAndFeel.getAlertWindowFont(), 14.0f },
                           Case { lookAndFeel.getComboBoxFont (box), 15.0f } })
    {
        EXPECT_EQ (c.font.getTypefaceName(), "Roboto");
        // Heights are compared with robotoFont at the expected point size, within a small float
        // tolerance.
        EXPECT_NEAR (c.font.getHeight(), robotoFont (c.points).getHeight(), 1.0e-4f);
    }
}
