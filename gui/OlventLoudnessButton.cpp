/*
 * Paints a loudness value as fitted Roboto text whose colour is chosen from how the value stands
 * against a target. In target mode, a hold counter that has reached its limit is also needed
 * before the text turns red. The mouse handlers record hover and press state and repaint. A press
 * calls onClick right away rather than waiting for the release.
 */
#include "OlventLoudnessButton.h"

#include "OlventColours.h"
#include "OlventFonts.h"
#include "meters/MeterScale.h"

namespace
{
// Readings more than 1 LU under the target are shown grey; readings within 0.2 LU above it still
// count as on target in target mode.
constexpr float kBelowTargetMarginLU = 1.0f;
constexpr float kOverTargetMarginLU = 0.2f;
} // namespace

juce::String OlventLoudnessButton::getDisplayText() const
{
    // With the default floor of -60, -61 or lower reads "-Inf", while -60.5 is still printed as a
    // signed number with one decimal.
    if (value <= floor - 1.0f)
        return "-Inf";
    return meterScale::signedOneDecimal (value);
}

juce::Colour OlventLoudnessButton::getDisplayColour() const
{
    // With target -14: -15.5 is grey; -14.1 is orange; in target mode -13.9 is still orange, and
    // -13.7 turns red only once holdCount reaches holdLimit. Both default to 0, so with the
    // defaults it is red at once.
    if (value < target - kBelowTargetMarginLU)
        return olventColours::brightGrey;

    if (targetMode)
    {
        if (value < target + kOverTargetMarginLU)
            return olventColours::orange;
        return holdCount >= holdLimit ? juce::Colours::red : olventColours::orange;
    }

    return value < target ? olventColours::orange : juce::Colours::red;
}

void OlventLoudnessButton::paint (juce::Graphics& g)
{
    g.setColour (getDisplayColour());
    g.setFont (robotoFont (15.0f));
    g.drawFittedText (getDisplayText(), 0, 5, getWidth(), getHeight() - 10, juce::Justification::centred, 1);
}

void OlventLoudnessButton::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void OlventLoudnessButton::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void OlventLoudnessButton::mouseDown (const juce::MouseEvent&)
{
    down = true;
    // The callback fires on press, not on release.
    if (onClick)
        onClick();
    repaint();
}

void OlventLoudnessButton::mouseUp (const juce::MouseEvent&)
{
    down = false;
    repaint();
}
