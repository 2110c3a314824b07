/*
 * Draws a filled chevron button for previous, next or expand. getArrowPath builds the outline in
 * its own units, getArrowBox picks a centred box with the chevron's proportions for the current
 * size and press state, and paintButton scales the outline into that box.
 */
#include "DirectionButton.h"

#include "../OlventColours.h"

#include <array>

namespace tavrin
{
namespace
{
using Outline = std::array<juce::Point<float>, 6>;

// Closed chevron outlines, about 1.6 units thick.
constexpr float kArrowLength = 16.0f;
// The left and right outlines span kArrowDepth wide and 16 tall, and the down outline spans 16
// wide and kArrowDepth tall. The box sizes below reuse these spans.
constexpr float kArrowDepth = 10.3049f;
const Outline leftArrowPath { { { 0.0f, 8.0f }, { 8.73911f, 16.0f }, { 10.3049f, 14.5667f },
                                { 3.0951f, 8.0f }, { 10.2685f, 1.43334f }, { 8.7027f, 0.0f } } };
const Outline rightArrowPath { { { 10.3049f, 8.0f }, { 1.56576f, 0.0f }, { 0.0f, 1.43333f },
                                 { 7.20977f, 8.0f }, { 0.0364124f, 14.5667f }, { 1.60217f, 16.0f } } };
const Outline downArrowPath { { { 8.0f, 10.3049f }, { 16.0f, 1.56576f }, { 14.5667f, 0.0f },
                                { 8.0f, 7.20977f }, { 1.43333f, 0.0364124f }, { 0.0f, 1.60217f } } };

const juce::Colour kHoverTint = olventColours::grey.withAlpha ((juce::uint8) 0x1a);
} // namespace

DirectionButton::DirectionButton (int d) : Button ({}), direction (d) {}

juce::Path DirectionButton::getArrowPath (int d)
{
    // Any value other than previous or next gets the down chevron.
    const auto& outline = d == previous ? leftArrowPath : d == next ? rightArrowPath : downArrowPath;
    juce::Path path;
    path.startNewSubPath (outline[0]);
    for (size_t i = 1; i < outline.size(); ++i)
        path.lineTo (outline[i]);
    path.closeSubPath();
    path.setUsingNonZeroWinding (true);
    return path;
}

juce::Rectangle<float> DirectionButton::getArrowBox (bool shouldDrawButtonAsDown) const
{
    // The expand chevron is wide and flat, and the others are tall and narrow.
    float boxWidth = direction == expand ? kArrowLength : kArrowDepth;
    float boxHeight = direction == expand ? kArrowDepth : kArrowLength;
    float x = (float) getWidth() / 2.0f - boxWidth / 2.0f;
    float y = (float) getHeight() / 2.0f - boxHeight / 2.0f;

    // Pressing shrinks the box by 1 px on every side, which keeps the centre fixed. For a 30×30
    // expand button, (7, 9.85, 16, 10.3) becomes (8, 10.85, 14, 8.3).
    if (shouldDrawButtonAsDown)
    {
        x += 1.0f;
        y += 1.0f;
        boxWidth = juce::jmax (0.0f, boxWidth - 2.0f);
        boxHeight = juce::jmax (0.0f, boxHeight - 2.0f);
    }
    return { x, y, boxWidth, boxHeight };
}

void DirectionButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (shouldDrawButtonAsHighlighted)
    {
        g.setColour (kHoverTint);
        g.fillRect (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4));
    }

    const auto arrow = getArrowPath (direction);
    const auto box = getArrowBox (shouldDrawButtonAsDown);

    // hover is set from outside, so a button can show white while the mouse is over its parent
    // rather than over itself.
    g.setColour (hover || shouldDrawButtonAsHighlighted ? juce::Colours::white : olventColours::brightGrey);
    // Fitting with preserved proportions fills the box, since the box already has the chevron's
    // aspect ratio.
    g.fillPath (arrow, arrow.getTransformToScaleToFit (box, true));
}
} // namespace tavrin
