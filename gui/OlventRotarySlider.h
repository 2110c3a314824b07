#pragma once

#include "OlventLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary knob with its value text inside the ring. A double-click opens a small popup in which
// a value can be typed; it is applied when the popup closes, however it closes.
class OlventRotarySlider : public juce::Slider,
                           private juce::TextEditor::Listener
{
public:
    OlventRotarySlider();
    ~OlventRotarySlider() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;

    // The value-entry editor and what happens when its popup closes.
    juce::TextEditor& getValueEditor() noexcept { return valueEditor; }
    void applyTypedValue();

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    OlventLookAndFeel lookAndFeel;
    juce::PopupMenu valueMenu;
    juce::TextEditor valueEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventRotarySlider)
};
