/*
 * Contains the popup-menu drawing shared by the look-and-feel classes. Separators are drawn as a
 * one-pixel brightGrey line. Rows get a softblack fill when ticked, or a darker softblack fill
 * when active and highlighted. Each row is then inset for a tick column, given a chevron when it
 * has a submenu, and drawn with its text left-aligned and any shortcut text right-aligned in a
 * smaller font.
 */
#include "PopupMenuDrawing.h"

#include "OlventColours.h"
#include "OlventFonts.h"

namespace popupMenuDrawing
{
namespace
{
constexpr float kItemFontPoints = 15.0f;
constexpr int kTickColumnWidth = 8;
constexpr float kHighlightDarkening = 0.15f;
} // namespace

void drawBackground (juce::Graphics& g, int, int)
{
    g.fillAll (olventColours::lightBlack);
}

void drawItem (juce::LookAndFeel& lookAndFeel, juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
               bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
               const juce::String& shortcutKeyText)
{
    if (isSeparator)
    {
        const int h = area.getHeight();
        g.setColour (olventColours::brightGrey);
        // The line sits near mid-height and is inset 5 px on each side; for example, a 9-pixel row
        // puts it at y + 4.
        g.fillRect (area.getX() + 5, area.getY() + juce::jmin (h, juce::roundToInt (0.5f * (float) h - 0.5f)),
                    juce::jmax (0, area.getWidth() - 10), 1);
        return;
    }

    // A one-pixel margin keeps row fills apart from one another.
    auto r = area.reduced (1);

    // Ticking takes priority over highlighting, so a highlighted ticked row keeps the plain
    // softblack fill.
    if (isTicked)
    {
        g.setColour (olventColours::softblack);
        g.fillRect (r);
    }
    else if (isActive && isHighlighted)
    {
        g.setColour (olventColours::softblack.darker (kHighlightDarkening));
        g.fillRect (r);
    }

    g.setColour (olventColours::brightGrey);
    auto font = robotoFont (kItemFontPoints);
    g.setFont (font);

    // The side inset is at most 5 px and a twentieth of the width; for example, a 60-pixel row
    // gets 3.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);
    // Room is kept for the tick column even though ticked rows are marked by their fill, so all
    // texts start at the same x.
    r.removeFromLeft (juce::jmin (kTickColumnWidth, r.getWidth()));

    if (hasSubMenu)
    {
        // The chevron is sized from the look-and-feel's popup font ascent, not from the Roboto
        // item font set just above.
        const auto arrowH = 0.6f * lookAndFeel.getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path chevron;
        chevron.startNewSubPath (x, halfH - arrowH * 0.5f);
        chevron.lineTo (x + arrowH * 0.6f, halfH);
        chevron.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (chevron, juce::PathStrokeType (2.0f));
    }

    // This leaves a 3-pixel gap between the text and the chevron or the right edge.
    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        // The shortcut shares the text's rectangle, right-aligned, in a font at 75% of the height
        // and 95% of the width.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}
} // namespace popupMenuDrawing
