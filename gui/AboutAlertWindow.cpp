/*
 * Builds the about box as a stock alert window and gives it the shared alert palette that
 * setOlventAlertColours applies to any alert window passed to it.
 */
#include "AboutAlertWindow.h"

#include "OlventColours.h"

AboutAlertWindow::AboutAlertWindow (const juce::String& title, const juce::String& message,
                                    juce::MessageBoxIconType iconType, juce::Component* associated)
    : AlertWindow (title, message, iconType, associated)
{
    // Colours set on the window itself take precedence over its look-and-feel defaults.
    setOlventAlertColours (*this);
}

void setOlventAlertColours (juce::AlertWindow& window)
{
    window.setColour (juce::AlertWindow::backgroundColourId, olventColours::darkGrey);
    window.setColour (juce::AlertWindow::outlineColourId, olventColours::blue);
    window.setColour (juce::AlertWindow::textColourId, juce::Colours::white);
}
