#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// A 95-pixel-wide rectangular button showing its caption one word per line, with separate captions
// for the off and on (or up and pressed) states. Only its face reacts to the mouse. The face is
// centred in the button's bounds and shrinks to them where they are smaller.
class OlventTextButton : public juce::Button
{
public:
    static constexpr int faceWidth = 95;
    static constexpr int wordLineHeight = 15;

    enum ColourIndex
    {
        faceOff = 0,
        faceOn = 1,
        textOn = 2,
        textOff = 3
    };

    OlventTextButton (const juce::String& offText, const juce::String& onText, bool toggles);

    // The face rectangle that is drawn, and the one that takes clicks; both lie within the bounds.
    juce::Rectangle<int> getFaceBounds() const;
    juce::Rectangle<int> getHitBounds() const;

    bool hitTest (int x, int y) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    const juce::StringArray& getOffWords() const noexcept { return offWords; }
    const juce::StringArray& getOnWords() const noexcept { return onWords; }

    std::array<juce::Colour, 4> colours;
    bool fitFaceToWords = false;

private:
    int fittedFaceHeight() const noexcept;

    juce::StringArray offWords;
    juce::StringArray onWords;
    bool toggles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventTextButton)
};
