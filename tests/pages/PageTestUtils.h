#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::test
{
// The component painted into an image at 1:1, as it would appear on screen.
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Colour of one pixel, opaque channels compared without alpha rounding.
inline juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

inline bool sameRgb (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// What a colour looks like drawn over an opaque background.
inline juce::Colour over (juce::Colour background, juce::Colour colour)
{
    return background.overlaidWith (colour);
}
} // namespace tavrin::test
