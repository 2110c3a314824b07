/*
 * Provides the drawing and font overrides that give the editor its look, on top of JUCE's
 * LookAndFeel_V4, for buttons, tick boxes, alert windows, popup menus, combo boxes, linear and
 * rotary sliders and tab buttons. JUCE calls these overrides for any component that has this
 * look-and-feel set. Two static helpers expose the knob layout and the threshold-marker shape, so
 * code outside the class can reproduce them without an instance. The class cannot be copied.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look: flat lightBlack buttons, round radio marks, Roboto everywhere, blue front tab,
// invisible combo boxes, and the knob and threshold-marker drawing of the controls.
class OlventLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Where the parts of a rotary knob go inside the knob's drawing area.
    struct RotaryGeometry
    {
        // The float rectangle the other measurements are taken within; like the four fields below
        // it, it starts empty or at zero until getRotaryGeometry fills it in.
        juce::Rectangle<float> bounds;
        float radius = 0.0f;
        float lineWidth = 0.0f;
        float arcRadius = 0.0f;
        float thumbDiameter = 0.0f;
    };
    // Static and pure in its inputs: it turns the integer area a knob is given into float
    // geometry, so any caller gets the same layout the drawing code uses.
    static RotaryGeometry getRotaryGeometry (juce::Rectangle<int> area);

    // The corners of the freeze-threshold marker for a slider position in pixels.
    static juce::Path getThresholdMarker (float x, float y, float width, float height, float sliderPos);

    // Defaulted, so nothing is set up beyond LookAndFeel_V4's own constructor; the look comes
    // entirely from the overrides below.
    OlventLookAndFeel() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    // JUCE asks for this before drawing menu rows, so the sizes it reports must leave room for
    // what drawPopupMenuItem paints.
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    // These two decide where a slider's thumb and track sit; JUCE uses them when laying out any
    // slider that uses this look.
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;

private:
    // Private, so it can only be reached from this class's own drawing methods.
    void drawAboutTitleLine (juce::Graphics&, juce::Rectangle<int> bounds, int iconSpace);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventLookAndFeel)
};
