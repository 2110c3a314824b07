#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{
// A chevron button of the preset bar: previous, next or expand.
class DirectionButton : public juce::Button
{
public:
    enum Direction
    {
        previous = 0,
        next = 1,
        expand = 2
    };

    explicit DirectionButton (int direction);

    // The chevron outline for a direction, in its own units.
    static juce::Path getArrowPath (int direction);

    // Where the chevron is drawn for the current size and press state.
    juce::Rectangle<float> getArrowBox (bool shouldDrawButtonAsDown) const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    const int direction;
    bool hover = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectionButton)
};
} // namespace tavrin
