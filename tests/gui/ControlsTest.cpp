/*
 * Unit tests of the custom controls: label word splitting, the text button's face and hit area,
 * the cycling button bound to the CODEC parameter, the loudness readout, the rotary slider's typed
 * values and the freeze slider's polled marker. Parameter-bound tests build a real processor and
 * reach the parameter through its value tree state. Changes made on another thread are only
 * expected to show once the message loop has run.
 */
#include "GuiTestUtils.h"

#include "gui/CycleTextButton.h"
#include "gui/OlventColours.h"
#include "gui/OlventFreezeSlider.h"
#include "gui/OlventLoudnessButton.h"
#include "gui/OlventRotarySlider.h"
#include "gui/OlventTextButton.h"
#include "gui/StringWords.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tavrin::test;

TEST (StringWords, ThreeWordsMakeTwoLines)
{
    // The cases show the split: "GATE TO ZERO" puts its first two words together, while four
    // words, two words or one word each stay separate.
    struct Case { const char* text; juce::StringArray words; };
    const Case cases[] = {
        { "GATE TO ZERO", { "GATE TO", "ZERO" } },
        { "LUFS DUAL MONO MODE", { "LUFS", "DUAL", "MONO", "MODE" } },
        { "TAVRIN BASS", { "TAVRIN", "BASS" } },
        { "Engaged", { "Engaged" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (getStringWords (c.text), c.words) << c.text;
}

TEST (OlventTextButton, FittedFaceIsOnlyAsHighAsItsWordsAndOnlyTheFaceIsHit)
{
    OlventTextButton button ("Input", "Output", true);
    // With the face fitted to its words, a 120 by 60 button gets a 95 by 25 face, and points
    // outside it, 20 pixels above the centre or 1 pixel left of the face, do not hit.
    button.fitFaceToWords = true;
    button.setSize (120, 60);

    const auto face = button.getFaceBounds();
    EXPECT_EQ (face, juce::Rectangle<int> (12, 17, 95, 25));

    const auto centre = face.getCentre();
    EXPECT_TRUE (button.hitTest (centre.x, centre.y));
    EXPECT_FALSE (button.hitTest (centre.x, centre.y - 20));
    EXPECT_FALSE (button.hitTest (face.getX() - 1, centre.y));
}

TEST (OlventTextButton, A38PixelToggleIsClickableOverItsWholeFace)
{
    OlventTextButton button ("Engaged", "Bypassed", true);
    button.setSize (95, 38);
    // Corners, edge midpoints and centre of a 95 by 38 button; each must hit.
    for (int y : { 0, 19, 37 })
        for (int x : { 0, 47, 94 })
            EXPECT_TRUE (button.hitTest (x, y)) << x << "," << y;
}

TEST (OlventTextButton, TogglingFaceTurnsBlueWhenOn)
{
    OlventTextButton button ("Engaged", "Bypassed", true);
    button.setSize (95, 38);
    // Pixel (5, 5) lies on the face; alpha is dropped for the on colour so only red, green and
    // blue are compared, with a tolerance of 8.
    EXPECT_TRUE (coloursClose (pixelAt (button, 5, 5), olventColours::darkGrey));

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = pixelAt (button, 5, 5);
    EXPECT_TRUE (coloursClose (on.withAlpha (1.0f), olventColours::blue.withAlpha (1.0f), 8))
        << on.toDisplayString (true);
}

//==============================================================================
namespace
{
// Binds a cycle button to the processor's CODEC parameter with four labels; the processor member
// is declared before the button, so it is built first and its parameter exists when the button
// takes it.
struct CodecButton
{
    CodecButton()
    {
        button.setLabels ({ "CODEC Off", "AAC", "HEAAC", "MP3" });
    }

    juce::RangedAudioParameter& codec() { return *processor.getValueTreeState().getParameter ("CODEC"); }

    void click()
    {
        button.triggerClick();
        // Pumping lets any queued updates from the click run before the checks.
        pumpMessages (40);
    }

    TavrinQ7AudioProcessor processor;
    CycleTextButton button { processor.getValueTreeState().getParameter ("CODEC") };
};
} // namespace

TEST (CycleTextButton, ClicksStepThroughTheChoicesAndSetTheParameter)
{
    CodecButton c;
    EXPECT_EQ (c.button.getIndex(), 0);
    EXPECT_EQ (c.button.getButtonText(), "CODEC Off");

    c.click();
    EXPECT_EQ (c.button.getButtonText(), "AAC");
    // Four choices map index i to the normalised value i/3: one click gives 1/3, a second 2/3, and
    // two more wrap from index 3 back to 0.
    EXPECT_FLOAT_EQ (c.codec().getValue(), 1.0f / 3.0f);

    c.click();
    EXPECT_EQ (c.button.getIndex(), 2);
    EXPECT_FLOAT_EQ (c.codec().getValue(), 2.0f / 3.0f);

    c.click();
    c.click();
    EXPECT_EQ (c.button.getIndex(), 0);
    EXPECT_EQ (c.button.getButtonText(), "CODEC Off");
    EXPECT_FLOAT_EQ (c.codec().getValue(), 0.0f);
}

TEST (CycleTextButton, StartsAtTheParameterValue)
{
    TavrinQ7AudioProcessor processor;
    auto* codec = processor.getValueTreeState().getParameter ("CODEC");
    // Normalised 1.0 is the last of the four choices, index 3, so the button starts on MP3 without
    // a click.
    codec->setValueNotifyingHost (1.0f);
    CycleTextButton button (codec);
    button.setLabels ({ "CODEC Off", "AAC", "HEAAC", "MP3" });
    EXPECT_EQ (button.getIndex(), 3);
    EXPECT_EQ (button.getButtonText(), "MP3");
}

TEST (CycleTextButton, AutomationFromAnotherThreadIsShownOnTheMessageThread)
{
    CodecButton c;
    // The parameter is set from a thread other than the message thread; the button must not change
    // until messages are pumped.
    std::thread host ([&c] { c.codec().setValueNotifyingHost (0.5f); });
    host.join();

    // Nothing changed on the automation thread; the message thread shows it.
    EXPECT_EQ (c.button.getButtonText(), "CODEC Off");
    pumpUntil ([&c] { return c.button.getIndex() == 1; });
    EXPECT_EQ (c.button.getIndex(), 1);
    EXPECT_EQ (c.button.getButtonText(), "AAC");
}

// The button is destroyed before the 200 updates, cycling through the four choices, are sent;
// there is no check beyond finishing, so the test passes if nothing crashes.
TEST (CycleTextButton, AutomationAfterTheButtonIsGoneReachesNoListener)
{
    TavrinQ7AudioProcessor processor;
    auto* codec = processor.getValueTreeState().getParameter ("CODEC");
    {
        CycleTextButton button (codec);
        button.setLabels ({ "CODEC Off", "AAC", "HEAAC", "MP3" });
    }
    std::thread host ([codec] {
        for (int i = 0; i < 200; ++i)
            codec->setValueNotifyingHost ((float) (i % 4) / 3.0f);
    });
    host.join();
    pumpMessages (40);
    SUCCEED();
}

//==============================================================================
TEST (OlventLoudnessButton, TextAndColourAgainstFloorAndTarget)
{
    struct Case
    {
        float value;
        bool targetMode;
        int holdCount;
        const char* text;
        juce::Colour colour;
    };
    // Below the floor of -60 the text is -Inf. In target mode -15.9 held five counts stays orange,
    // -15.7 held two stays orange and -15.7 held three turns red; outside target mode -16.5 is
    // orange and -16.0 and 0 are red.
    const juce::Colour red = juce::Colours::red;
    const Case cases[] = {
        { -61.0f, true, 0, "-Inf", olventColours::brightGrey },
        { -60.9f, true, 0, "-60.9", olventColours::brightGrey },
        { -17.1f, true, 0, "-17.1", olventColours::brightGrey },
        { -15.9f, true, 5, "-15.9", olventColours::orange },
        { -15.7f, true, 2, "-15.7", olventColours::orange },  // over target but not held long enough
        { -15.7f, true, 3, "-15.7", red },
        { -16.5f, false, 0, "-16.5", olventColours::orange },
        { -16.0f, false, 0, "-16.0", red },
        { 0.0f, false, 0, "+0.0", red },
    };

    OlventLoudnessButton button;
    button.floor = -60.0f;
    button.target = -16.0f;
    button.holdLimit = 3;
    for (const auto& c : cases)
    {
        button.value = c.value;
        button.targetMode = c.targetMode;
        button.holdCount = c.holdCount;
        EXPECT_EQ (button.getDisplayText(), c.text) << c.value;
        EXPECT_EQ (button.getDisplayColour(), c.colour) << c.value << " target mode " << c.targetMode;
    }
}

//==============================================================================
TEST (OlventRotarySlider, TypedValuesAreParsedRoundedToSinglePrecisionAndClamped)
{
    OlventRotarySlider slider;
    slider.setRange (-20.0, 10.0);

    // Typed text is parsed, rounded to float and clamped to -20..10; text that does not parse
    // gives 0, so "loud" yields 0 rather than keeping the starting 5.
    struct Case { const char* typed; double expected; };
    const Case cases[] = {
        { "0.1", (double) 0.1f },
        { "-3.3", (double) -3.3f },
        { "loud", 0.0 },
        { "25", 10.0 },
        { "-99", -20.0 },
    };
    for (const auto& c : cases)
    {
        // Resetting to 5 before each case shows that each result comes from the typed text alone.
        slider.setValue (5.0, juce::dontSendNotification);
        slider.getValueEditor().setText (c.typed, juce::dontSendNotification);
        slider.applyTypedValue();
        EXPECT_EQ (slider.getValue(), c.expected) << c.typed;
    }
}

TEST (OlventRotarySlider, IsARotaryKnobWithoutTextBox)
{
    OlventRotarySlider slider;
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), olventColours::blue);
    EXPECT_TRUE (slider.getWantsKeyboardFocus());
}

TEST (OlventFreezeSlider, MarkerFollowsThePolledState)
{
    std::atomic<int> gate { 0 };
    // The slider reads the gate through the supplied callback; pollState reads it at once, while
    // the later change is left to the slider's own timer.
    OlventFreezeSlider slider ([&gate] { return gate.load(); });
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), olventColours::grey);

    gate = 1;
    slider.pollState();
    EXPECT_EQ (slider.getCachedState(), 1);
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), olventColours::blue);

    gate = 0;
    // The slider's own timer picks the change up.
    pumpUntil ([&slider] { return slider.findColour (juce::Slider::thumbColourId) == olventColours::grey; });
    EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId), olventColours::grey);
}
