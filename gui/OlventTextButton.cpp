/*
 * Draws a text button as a fixed-width face centred in its bounds. The caption is split into
 * words, and each word sits on its own line. The face and the clickable area are computed
 * separately: normally the face fills the full height while clicks count only in a 40-pixel band.
 * With fitFaceToWords set, both take the height the longer word list needs. Toggling buttons light
 * up by toggle state, momentary ones while pressed, and the hovered face is brightened a little.
 */
#include "OlventTextButton.h"

#include "OlventColours.h"
#include "OlventFonts.h"
#include "StringWords.h"

namespace
{
constexpr int kFittedFacePadding = 10;
constexpr int kHitHeight = 40;
constexpr float kHoverBrightening = 0.05f;

// A width x height rectangle centred in bounds, shrunk to them where they are smaller.
juce::Rectangle<int> fitCentred (juce::Rectangle<int> bounds, int width, int height)
{
    // For example, bounds of 80x50 asked for 95x40 give an 80x40 rectangle with 5 pixels above and
    // below.
    return bounds.withSizeKeepingCentre (juce::jmin (width, bounds.getWidth()), juce::jmin (height, bounds.getHeight()));
}
} // namespace

OlventTextButton::OlventTextButton (const juce::String& offText, const juce::String& onText, bool shouldToggle)
    : Button (offText),
      colours { olventColours::darkGrey, olventColours::blue, olventColours::brightGrey, olventColours::brightGrey },
      offWords (getStringWords (offText)),
      onWords (getStringWords (onText)),
      toggles (shouldToggle)
{
    setClickingTogglesState (toggles);
}

int OlventTextButton::fittedFaceHeight() const noexcept
{
    // This is the larger word count of the two captions, so the face does not change size when the
    // state flips; 1 and 3 words give 3 × 15 + 10 = 55.
    return juce::jmax (offWords.size(), onWords.size()) * wordLineHeight + kFittedFacePadding;
}

juce::Rectangle<int> OlventTextButton::getFaceBounds() const
{
    // When not fitting, the face uses the full height, while getHitBounds uses a fixed 40 px, so a
    // tall button is drawn taller than the part that takes clicks.
    const int faceHeight = fitFaceToWords ? fittedFaceHeight() : getHeight();
    return fitCentred (getLocalBounds(), faceWidth, faceHeight);
}

juce::Rectangle<int> OlventTextButton::getHitBounds() const
{
    const int hitHeight = fitFaceToWords ? fittedFaceHeight() : kHitHeight;
    return fitCentred (getLocalBounds(), faceWidth, hitHeight);
}

bool OlventTextButton::hitTest (int x, int y)
{
    return getHitBounds().contains (x, y);
}

void OlventTextButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    const auto face = getFaceBounds();
    const bool on = getToggleState();
    // A toggling button shows its on colours and words while its state is on; a momentary button
    // shows them only while held down.
    const bool lit = toggles ? on : shouldDrawButtonAsDown;

    auto fill = lit ? colours[faceOn] : colours[faceOff];
    if (isMouseOver())
        fill = fill.brighter (kHoverBrightening);

    g.setColour (fill);
    g.fillRect (face);
    g.setColour (olventColours::blueGrey);
    g.drawRect (face.toFloat(), 1.0f);

    // The text colour follows the toggle state rather than lit, so a momentary button keeps its
    // off text colour even while pressed.
    g.setColour (on ? colours[textOn] : colours[textOff]);
    // Pressed text shrinks by half a point as a press cue.
    g.setFont (robotoFont (shouldDrawButtonAsDown ? 14.5f : 15.0f));

    const auto& words = lit ? onWords : offWords;
    const int n = words.size();
    // An empty caption still gets its fill and border; only the text is skipped, and this check
    // also keeps the division below off zero.
    if (n == 0)
        return;

    const int faceHeight = face.getHeight();
    // Lines are squeezed when the face is too short; for example, a face 40 px high with 3 words
    // gets 13-pixel lines instead of 15.
    const int lineHeight = juce::jmin (faceHeight / n, wordLineHeight);
    // This centres the block of lines on the face; a face at y 10, 40 px high, with 2 lines of 15
    // starts at 20 + 10 - 15 = 15.
    const float y0 = (float) (faceHeight / 2 + face.getY()) - (float) (n * lineHeight) * 0.5f;

    for (int j = 0; j < n; ++j)
        g.drawFittedText (words[j], face.getX(), juce::roundToInt (y0) + j * lineHeight, face.getWidth(), lineHeight,
                          juce::Justification::centred, 1);
}
