/*
 * Custom JUCE drawing for the editor: dark rounded buttons, ring-and-dot tick boxes, alert boxes
 * with a vector icon and a three-part title for the about window, popup menus drawn by shared
 * helpers, triangular threshold markers for linear sliders, arc knobs with their value text, and
 * flat tabs. Every font it hands out is the embedded Roboto at a fixed or derived size. JUCE
 * components call these overrides while painting and laying out, and the overrides shown keep no
 * state of their own between calls.
 */
#include "OlventLookAndFeel.h"

#include "AboutAlertWindow.h"
#include "OlventColours.h"
#include "OlventFonts.h"
#include "PopupMenuDrawing.h"

namespace
{
constexpr float kButtonCornerSize = 2.0f;
constexpr float kAlertCornerSize = 4.0f;
// Horizontal room kept for the alert icon before the text begins. The icon itself may be up to 50
// pixels larger.
constexpr int kAlertIconWidth = 80;
// Packed ARGB fills for the warning and for the info or question icons, turned into juce::Colour
// when drawn.
constexpr juce::uint32 kWarningIconArgb = 0x66ff2a00;
constexpr juce::uint32 kInfoIconArgb = 0x6600b0b9;
// Every popup menu item gets this fixed size, whatever its text.
constexpr int kPopupItemWidth = 150;
constexpr int kPopupItemHeight = 25;
constexpr int kSliderThumbRadius = 5;
constexpr float kValueTextPoints = 15.0f;

// The freeze-threshold marker lives beside a 270-pixel meter scale that starts 67 pixels down.
constexpr float kMeterScaleHeight = 270.0f;
constexpr float kMeterScaleTop = 67.0f;
// The marker triangle spans twice this height, 18 pixels, centred on the mapped position.
constexpr float kMarkerHalfHeight = 9.0f;
} // namespace

OlventLookAndFeel::RotaryGeometry OlventLookAndFeel::getRotaryGeometry (juce::Rectangle<int> area)
{
    RotaryGeometry geometry;
    geometry.bounds = area.toFloat().reduced (3.0f);
    geometry.radius = juce::jmin (geometry.bounds.getWidth(), geometry.bounds.getHeight()) / 2.0f;
    geometry.lineWidth = juce::jmin (8.0f, 0.5f * geometry.radius);
    geometry.arcRadius = geometry.radius - 0.5f * geometry.lineWidth;
    geometry.thumbDiameter = 1.6f * geometry.lineWidth;
    return geometry;
}

// Maps the slider's pixel position onto the fixed meter scale by scaling it by kMeterScaleHeight /
// height and shifting it down by kMeterScaleTop, ignoring y. For example, height 540 and sliderPos
// 270 give p = 270 * 270 / 540 + 67 = 202. The triangle's base stands on x and its apex points
// right, 2 pixels past the slider's width.
juce::Path OlventLookAndFeel::getThresholdMarker (float x, float, float width, float height, float sliderPos)
{
    const float p = sliderPos * kMeterScaleHeight / height + kMeterScaleTop;
    juce::Path marker;
    marker.addTriangle (x, p - kMarkerHalfHeight, x, p + kMarkerHalfHeight, x + width + 2.0f, p);
    return marker;
}

// Ignores the supplied colour and starts from lightBlack, more saturated when the button or one of
// its children has keyboard focus and at half alpha when disabled. Pressing contrasts it more
// strongly than hovering does.
void OlventLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto base = olventColours::lightBlack.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
        base = base.contrasting (shouldDrawButtonAsDown ? 0.2f : 0.05f);

    g.setColour (base);

    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop();
    const bool bottom = button.isConnectedOnBottom();

    // A freestanding button gets all four corners rounded. Connected buttons go through a path so
    // that the edges touching a neighbour stay square.
    if (! (left || right || top || bottom))
    {
        g.fillRoundedRectangle (bounds, kButtonCornerSize);
        return;
    }

    juce::Path path;
    // A corner is rounded only if neither edge meeting there is connected. For example, a button
    // connected on the left keeps only its top-right and bottom-right corners rounded.
    path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                              kButtonCornerSize, kButtonCornerSize,
                              ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.fillPath (path);
}

// Draws a ring with a filled dot inset by 20% of the width on each side, first in the disabled
// tick colour and then, when ticked, again in blue on top. The hover and down flags are ignored.
// For example, w = 20 gives a 12-pixel dot, and the dot's height clamps at zero when h is below
// 0.4 w.
void OlventLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                     float h, bool ticked, bool, bool, bool)
{
    const juce::Rectangle<float> ring (x, y, w, h);
    const auto inset = 0.2f * w;
    const juce::Rectangle<float> dot (x + inset, y + inset, juce::jmax (0.0f, w - 2.0f * inset),
                                      juce::jmax (0.0f, h - 2.0f * inset));

    auto drawMark = [&] (juce::Colour colour) {
        g.setColour (colour);
        g.drawEllipse (ring, 0.05f * w);
        g.fillEllipse (dot);
    };

    drawMark (component.findColour (juce::ToggleButton::tickDisabledColourId));
    if (ticked)
        drawMark (olventColours::blue);
}

// Paints the outline, then fills the background inside a 1-pixel inset that also clips everything
// drawn after it. It then draws an icon for any icon type, followed by either the about window's
// title line or the message layout.
void OlventLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                      const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), kAlertCornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), kAlertCornerSize);

    // The icon is at most 130 pixels and shrinks for short windows. With extra components or more
    // than two buttons it is further capped at the text area height plus 50.
    int iconSize = juce::jmin (kAlertIconWidth + 50, bounds.getHeight() + 20);
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    // The icon starts a tenth of its size up and to the left of the origin, so the window edge
    // clips part of it: size 130 gives a rectangle from -13, -13.
    const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);
    int iconSpace = 0;

    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        juce::Path icon;
        char character;
        juce::uint32 colour;

        // A warning gets a rounded triangle and every other type a circle. The info type shows 'i'
        // and any remaining type shows '?'.
        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            character = '!';
            icon.addTriangle ((float) iconRect.getX() + (float) iconRect.getWidth() * 0.5f, (float) iconRect.getY(),
                              (float) iconRect.getRight(), (float) iconRect.getBottom(),
                              (float) iconRect.getX(), (float) iconRect.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = kWarningIconArgb;
        }
        else
        {
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (iconRect.toFloat());
            colour = kInfoIconArgb;
        }

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font ((float) iconRect.getHeight() * 0.9f, juce::Font::bold),
                              juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                              (float) iconRect.getX(), (float) iconRect.getY(), (float) iconRect.getWidth(),
                              (float) iconRect.getHeight(), juce::Justification::centred, false);
        // The glyph outline is added to the shape path and even-odd filling is switched on, so the
        // character shows as a hole cut through the icon.
        glyphs.createPath (icon);
        icon.setUsingNonZeroWinding (false);

        g.setColour (juce::Colour (colour));
        g.fillPath (icon);
        // Text is pushed right by this amount only when an icon was drawn; with no icon it starts
        // at the border.
        iconSpace = kAlertIconWidth;
    }

    // About windows skip the supplied text layout and draw their own title line instead.
    if (dynamic_cast<AboutAlertWindow*> (&alert) != nullptr)
    {
        drawAboutTitleLine (g, bounds, iconSpace);
        return;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The message band starts 30 pixels down and ends 20 pixels above the button row, shifted
    // right by the icon space.
    const juce::Rectangle<int> messageArea (bounds.getX() + iconSpace, 30, bounds.getWidth(),
                                            bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, messageArea.toFloat());
}

// Draws three differently styled segments side by side in the same band as alert message text.
// Their combined width is centred and then shifted right by iconSpace. Each segment is clipped to
// the room left before the right edge, so once x passes the edge the remaining segments get zero
// width. For example, bounds x 1 and width 400, text 300 wide and iconSpace 80 give x = 50 + 1 +
// 80 = 131.
void OlventLookAndFeel::drawAboutTitleLine (juce::Graphics& g, juce::Rectangle<int> bounds, int iconSpace)
{
    struct Segment
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
    };
    const Segment segments[] = {
        { "Tavrin", getAlertWindowTitleFont(), juce::Colours::white },
        { "Q7s ", getAlertWindowTitleFont(), olventColours::blue },
        { " by Olvent Audio", robotoFont (17.0f), juce::Colours::white },
    };

    float totalWidth = 0.0f;
    for (const auto& s : segments)
        totalWidth += s.font.getStringWidthFloat (s.text);

    const int y = 30;
    const int height = bounds.getHeight() - getAlertWindowButtonHeight() - 20;
    const float right = (float) bounds.getRight();
    float x = ((float) bounds.getWidth() - totalWidth) / 2.0f + (float) bounds.getX() + (float) iconSpace;

    for (const auto& s : segments)
    {
        // The widths are measured again with each segment's own font, so a mixed-size title keeps
        // its segments touching.
        const float width = juce::jmin (s.font.getStringWidthFloat (s.text), juce::jmax (0.0f, right - x));
        g.setFont (s.font);
        g.setColour (s.colour);
        g.drawFittedText (s.text, juce::Rectangle<float> (x, (float) y, width, (float) height).toNearestInt(),
                          juce::Justification::centredTop, 1);
        x += width;
    }
}

// Alert text uses Roboto at fixed sizes: title 18, message 16, buttons and other text 14.
juce::Font OlventLookAndFeel::getAlertWindowTitleFont() { return robotoFont (18.0f); }
juce::Font OlventLookAndFeel::getAlertWindowMessageFont() { return robotoFont (16.0f); }
juce::Font OlventLookAndFeel::getAlertWindowFont() { return robotoFont (14.0f); }

// Popup background and items are drawn by the shared popupMenuDrawing helpers. The icon and
// per-item text colour passed to drawPopupMenuItem are not forwarded.
void OlventLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    popupMenuDrawing::drawBackground (g, width, height);
}

void OlventLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable*, const juce::Colour*)
{
    popupMenuDrawing::drawItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                shortcutKeyText);
}

void OlventLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int, int& idealWidth, int& idealHeight)
{
    idealWidth = kPopupItemWidth;
    idealHeight = kPopupItemHeight;
}

// The combo box body draws nothing, so only what its child components paint, with text in Roboto
// 15, appears.
void OlventLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font OlventLookAndFeel::getComboBoxFont (juce::ComboBox&) { return robotoFont (15.0f); }

// A linear slider is drawn as the threshold marker alone, in its thumb colour, with no track. The
// min and max positions and the style are ignored.
void OlventLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillPath (getThresholdMarker ((float) x, (float) y, (float) width, (float) height, sliderPos));
}

void OlventLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    // Draws the full background arc, then the value arc from the start angle to the current one
    // when the slider is enabled, then the thumb on the arc and finally the value text centred
    // over the knob.
    const auto geometry = getRotaryGeometry ({ x, y, width, height });
    const auto centre = geometry.bounds.getCentre();
    const juce::PathStrokeType stroke (geometry.lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path backgroundArc;
    backgroundArc.addCentredArc (centre.x, centre.y, geometry.arcRadius, geometry.arcRadius, 0.0f,
                                 rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (backgroundArc, stroke);

    // The angle moves linearly with the proportion. For example, start -2.4, end 2.4 and
    // proportion 0.25 give -1.2 radians.
    const auto toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    if (slider.isEnabled())
    {
        juce::Path valueArc;
        valueArc.addCentredArc (centre.x, centre.y, geometry.arcRadius, geometry.arcRadius, 0.0f, rotaryStartAngle,
                                toAngle, true);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (valueArc, stroke);
    }

    // JUCE arc angles run clockwise from 12 o'clock, hence the quarter turn taken off before cos
    // and sin. An angle of 0 puts the thumb straight above the centre.
    const juce::Point<float> thumbCentre (
        centre.x + geometry.arcRadius * std::cos (toAngle - juce::MathConstants<float>::halfPi),
        centre.y + geometry.arcRadius * std::sin (toAngle - juce::MathConstants<float>::halfPi));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (geometry.thumbDiameter, geometry.thumbDiameter).withCentre (thumbCentre));

    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (kValueTextPoints));
    // The text uses the slider's own value formatting, including any suffix set on it.
    g.drawFittedText (slider.getTextFromValue (slider.getValue()), x, y, width, height, juce::Justification::centred,
                      1);
}

// Every slider reports the same 5-pixel thumb radius.
int OlventLookAndFeel::getSliderThumbRadius (juce::Slider&) { return kSliderThumbRadius; }

// Splits the slider into text box and track. The text box is capped so that at least 30 pixels
// stay beside it, or 15 above or below, and it is never negative. A bar slider uses its whole area
// for text and a 1-pixel-inset track.
juce::Slider::SliderLayout OlventLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto textBoxPos = slider.getTextBoxPosition();
    const bool textBeside = textBoxPos == juce::Slider::TextBoxLeft || textBoxPos == juce::Slider::TextBoxRight;
    const int minXSpace = textBeside ? 30 : 0;
    const int minYSpace = textBeside ? 0 : 15;

    const auto localBounds = slider.getLocalBounds();
    // For example, width 100 with an 80-pixel text box on the left caps the box at 70, leaving a
    // 30-pixel track.
    const int textBoxWidth = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), localBounds.getWidth() - minXSpace));
    const int textBoxHeight = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), localBounds.getHeight() - minYSpace));

    juce::Slider::SliderLayout layout;

    if (textBoxPos != juce::Slider::NoTextBox)
    {
        if (slider.isBar())
        {
            layout.textBoxBounds = localBounds;
        }
        else
        {
            // Boxes above or below are centred horizontally, and boxes left or right are centred
            // vertically.
            layout.textBoxBounds.setSize (textBoxWidth, textBoxHeight);

            if (textBoxPos == juce::Slider::TextBoxLeft)
                layout.textBoxBounds.setX (0);
            else if (textBoxPos == juce::Slider::TextBoxRight)
                layout.textBoxBounds.setX (localBounds.getWidth() - textBoxWidth);
            else
                layout.textBoxBounds.setX ((localBounds.getWidth() - textBoxWidth) / 2);

            if (textBoxPos == juce::Slider::TextBoxAbove)
                layout.textBoxBounds.setY (0);
            else if (textBoxPos == juce::Slider::TextBoxBelow)
                layout.textBoxBounds.setY (localBounds.getHeight() - textBoxHeight);
            else
                layout.textBoxBounds.setY ((localBounds.getHeight() - textBoxHeight) / 2);
        }
    }

    // The track starts as the whole area and loses the text box's side. With no text box on a
    // non-bar slider it stays whole.
    layout.sliderBounds = localBounds;

    if (slider.isBar())
        layout.sliderBounds.reduce (1, 1);
    else if (textBoxPos == juce::Slider::TextBoxLeft)
        layout.sliderBounds.removeFromLeft (textBoxWidth);
    else if (textBoxPos == juce::Slider::TextBoxRight)
        layout.sliderBounds.removeFromRight (textBoxWidth);
    else if (textBoxPos == juce::Slider::TextBoxAbove)
        layout.sliderBounds.removeFromTop (textBoxHeight);
    else if (textBoxPos == juce::Slider::TextBoxBelow)
        layout.sliderBounds.removeFromBottom (textBoxHeight);

    return layout;
}

// Fills the selected tab blue and the others with a gradient from a brighter outer edge to a
// darker inner edge. It outlines every side except the one facing the content, then lays out the
// trimmed title, rotating it for vertical bars.
void OlventLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                       bool isMouseDown)
{
    using Bar = juce::TabbedButtonBar;
    const auto activeArea = button.getActiveArea();
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const auto background = button.getTabBackgroundColour();

    if (button.getToggleState())
    {
        g.setColour (olventColours::blue);
    }
    else
    {
        juce::Point<int> outer, inner;
        // outer is the edge away from the content and inner the edge beside it. For any other
        // orientation both points stay at the origin.
        switch (orientation)
        {
            case Bar::TabsAtBottom: outer = activeArea.getBottomLeft(); inner = activeArea.getTopLeft(); break;
            case Bar::TabsAtTop: outer = activeArea.getTopLeft(); inner = activeArea.getBottomLeft(); break;
            case Bar::TabsAtRight: outer = activeArea.getTopRight(); inner = activeArea.getTopLeft(); break;
            case Bar::TabsAtLeft: outer = activeArea.getTopLeft(); inner = activeArea.getTopRight(); break;
            default: break;
        }
        g.setGradientFill (juce::ColourGradient (background.brighter (0.2f), outer.toFloat(), background.darker (0.1f),
                                                 inner.toFloat(), false));
    }

    g.fillRect (activeArea);

    // The outline colour is set on the bar (or the component holding it), not on each button.
    g.setColour (button.findColour (Bar::tabOutlineColourId, true));
    auto edges = activeArea;
    // Each strip is cut from edges as it is drawn, so the next strip does not overlap it.
    if (orientation != Bar::TabsAtBottom) g.fillRect (edges.removeFromTop (1));
    if (orientation != Bar::TabsAtTop) g.fillRect (edges.removeFromBottom (1));
    if (orientation != Bar::TabsAtRight) g.fillRect (edges.removeFromLeft (1));
    if (orientation != Bar::TabsAtLeft) g.fillRect (edges.removeFromRight (1));

    // Text is fully opaque on hover or press, 0.8 when idle and 0.3 when disabled.
    const float alpha = button.isEnabled() ? ((isMouseOver || isMouseDown) ? 1.0f : 0.8f) : 0.3f;
    auto textColour = background.contrasting().withMultipliedAlpha (alpha);

    // A text colour set on the bar wins over one set on this look-and-feel, and both win over the
    // contrasting default. The front tab uses the front text colour ID.
    if (auto* bar = button.findParentComponentOfClass<Bar>())
    {
        const auto colourId = button.isFrontTab() ? Bar::frontTextColourId : Bar::tabTextColourId;
        if (bar->isColourSpecified (colourId))
            textColour = bar->findColour (colourId);
        else if (isColourSpecified (colourId))
            textColour = findColour (colourId);
    }

    const auto area = button.getTextArea().toFloat();
    float length = area.getWidth();
    float depth = area.getHeight();
    // On a vertical bar the title runs along the area's height, so length and depth swap before
    // layout.
    if (button.getTabbedButtonBar().isVertical())
        std::swap (length, depth);

    auto font = getTabButtonFont (button, depth);
    // The underline marks keyboard focus on the tab itself.
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString title;
    title.setJustification (juce::Justification::centred);
    title.append (button.getButtonText().trim(), font, textColour);
    juce::TextLayout layout;
    layout.createLayout (title, length);

    // Left tabs turn the text a quarter turn anticlockwise, anchored at the area's bottom-left.
    // Right tabs turn it clockwise, anchored at the top-right. Either way the laid-out length runs
    // along the rotated area.
    juce::AffineTransform transform;
    switch (orientation)
    {
        case Bar::TabsAtLeft:
            transform = transform.rotated (-juce::MathConstants<float>::halfPi).translated (area.getX(), area.getBottom());
            break;
        case Bar::TabsAtRight:
            transform = transform.rotated (juce::MathConstants<float>::halfPi).translated (area.getRight(), area.getY());
            break;
        case Bar::TabsAtTop:
        case Bar::TabsAtBottom:
        default:
            transform = transform.translated (area.getX(), area.getY());
            break;
    }

    g.addTransform (transform);
    layout.draw (g, juce::Rectangle<float> (length, depth));
}

// Tab text is 60% of the depth. For example, a depth of 25 gives 15 points.
juce::Font OlventLookAndFeel::getTabButtonFont (juce::TabBarButton&, float height)
{
    return robotoFont (0.6f * height);
}

int OlventLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    // Room for the title in the tab font with half a tab depth either side.
    const auto textWidth = getTabButtonFont (button, (float) tabDepth).getStringWidthFloat (button.getButtonText().trim());
    // For example, with depth 25 the width is the rounded-up text width plus 25, kept between 50
    // and 200, so a 40.3-pixel title gives 66.
    return juce::jlimit (tabDepth * 2, tabDepth * 8, (int) std::ceil (textWidth) + tabDepth);
}
