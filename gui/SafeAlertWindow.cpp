/*
 * Builds an alert window styled by its own look-and-feel member, and detaches that look-and-feel
 * in the destructor before the member is destroyed.
 */
#include "SafeAlertWindow.h"

#include "AboutAlertWindow.h"

SafeAlertWindow::SafeAlertWindow (const juce::String& title, const juce::String& message,
                                  juce::MessageBoxIconType iconType, juce::Component* associated)
    : AlertWindow (title, message, iconType, associated)
{
    setOlventAlertColours (*this);
    setLookAndFeel (&lookAndFeel);
}

SafeAlertWindow::~SafeAlertWindow()
{
    setLookAndFeel (nullptr);
}
