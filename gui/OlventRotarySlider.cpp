/*
 * Makes a blue rotary knob that has no text box and uses its own look-and-feel instance. A
 * double-click opens an async popup menu whose single item is a text editor holding the current
 * value. Whatever way the menu closes, its callback applies the typed text as the slider's new
 * value. Pressing Return only dismisses the menu, which in turn triggers that apply step.
 */
#include "OlventRotarySlider.h"

#include "OlventColours.h"

namespace
{
constexpr int kValueEditorWidth = 75;
constexpr int kValueEditorHeight = 20;
constexpr int kValueItemId = 1;
} // namespace

OlventRotarySlider::OlventRotarySlider()
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setColour (juce::Slider::thumbColourId, olventColours::blue);
    // The look-and-feel is a member, so it is destroyed before the Slider base; the destructor
    // clears it first for that reason.
    setLookAndFeel (&lookAndFeel);

    valueEditor.setFont (juce::Font (12.0f, juce::Font::plain));
    valueEditor.setJustification (juce::Justification::centred);
    valueEditor.addListener (this);

    setWantsKeyboardFocus (true);
}

OlventRotarySlider::~OlventRotarySlider()
{
    // Closes a still-open value popup before the editor it holds as a custom item goes away.
    juce::PopupMenu::dismissAllActiveMenus();
    valueEditor.removeListener (this);
    setLookAndFeel (nullptr);
}

void OlventRotarySlider::mouseDoubleClick (const juce::MouseEvent&)
{
    // Cleared first so that repeated double-clicks do not stack several editor items in the menu.
    valueMenu.clear();
    valueEditor.setText (juce::String (getValue()), juce::dontSendNotification);
    // The false argument keeps clicks inside the editor from triggering the item and closing the
    // menu.
    valueMenu.addCustomItem (kValueItemId, valueEditor, kValueEditorWidth, kValueEditorHeight, false, nullptr, "value");

    // The menu is async and can outlive the slider; the SafePointer turns the callback into a
    // no-op if the slider is already gone.
    juce::Component::SafePointer<OlventRotarySlider> safeThis (this);
    valueMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                             [safeThis] (int) {
                                 if (safeThis != nullptr)
                                     safeThis->applyTypedValue();
                             });

    // The editor is given focus and has all its text selected, so typing replaces the old value
    // straight away.
    valueEditor.moveCaretToTop (false);
    valueEditor.selectAll();
    valueEditor.toFront (true);
    valueEditor.grabKeyboardFocus();
}

void OlventRotarySlider::applyTypedValue()
{
    // Text that is not a number reads as 0; the slider clamps to its range.
    const auto typed = (float) valueEditor.getText().getDoubleValue();
    // For example, "12.5dB" reads as 12.5, and "abc" reads as 0. The notification is async, so
    // listeners hear of the change after this call returns.
    setValue ((double) typed, juce::sendNotificationAsync);
}

void OlventRotarySlider::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Closing the menu runs the showMenuAsync callback, and that callback applies the value.
    juce::PopupMenu::dismissAllActiveMenus();
}
