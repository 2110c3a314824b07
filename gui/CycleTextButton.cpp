/*
 * Cycles a button's caption through a list of labels on each click and writes the matching
 * normalised value to an optional parameter. Parameter changes from any thread are parked in two
 * atomics; the timer on the message thread turns them into a caption, so labels and index are only
 * touched there. Clicks and pending values do nothing until setLabels has supplied a non-empty
 * list.
 */
#include "CycleTextButton.h"

#include "OlventColours.h"
#include "OlventFonts.h"

namespace
{
constexpr float kHoverBrightening = 0.05f;
} // namespace

CycleTextButton::CycleTextButton (juce::RangedAudioParameter* p)
    : colours { olventColours::darkGrey, olventColours::blue, olventColours::brightGrey, olventColours::brightGrey },
      parameter (p)
{
    // With no parameter the button still cycles its captions but writes nothing.
    if (parameter != nullptr)
        parameter->addListener (this);
    startTimer (pollIntervalMs);
}

CycleTextButton::~CycleTextButton()
{
    stopTimer();
    if (parameter != nullptr)
        parameter->removeListener (this);
}

void CycleTextButton::setLabels (const juce::StringArray& newLabels)
{
    labels = newLabels;
    const int current = parameter != nullptr ? (int) parameter->convertFrom0to1 (parameter->getValue()) : 0;
    // jmax keeps the range valid for an empty list, leaving index 0; a parameter holding 5 with
    // three labels shows the last one.
    index = juce::jlimit (0, juce::jmax (0, labels.size() - 1), current);
    setButtonText (labels[index]);
    repaint();
}

void CycleTextButton::showIndex (int newIndex)
{
    index = newIndex;
    // Only a change of caption repaints, so re-applying the value already shown costs nothing.
    if (getButtonText() != labels[index])
    {
        setButtonText (labels[index]);
        repaint();
    }
}

void CycleTextButton::clicked()
{
    if (labels.isEmpty())
        return;

    // Wraps around: with three labels, index 2 steps to 0.
    showIndex ((index + 1) % labels.size());

    if (parameter != nullptr)
    {
        // The new index maps evenly onto 0..1: index 1 of three labels writes 0.5.
        const float normalised = labels.size() > 1 ? (float) index / (float) (labels.size() - 1) : 0.0f;
        // setValue followed by sendValueChangedMessageToListeners, without a gesture.
        parameter->setValueNotifyingHost (normalised);
    }
}

void CycleTextButton::parameterValueChanged (int, float newValue)
{
    // The value is stored before the flag, so a reader that sees the flag also sees this value or
    // a later one.
    pendingValue.store (newValue);
    valuePending.store (true);
}

void CycleTextButton::applyPendingValue()
{
    if (! valuePending.exchange (false) || labels.isEmpty())
        return;

    // Truncates rather than rounds: with three labels, 0.5 gives index 1, and 0.99 gives 1.98, so
    // also 1.
    const int newIndex = (int) ((float) (labels.size() - 1) * pendingValue.load());
    showIndex (juce::jlimit (0, labels.size() - 1, newIndex));
}

void CycleTextButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Any choice past the first counts as active, as does a pressed button; active faces use the
    // on colour and a slightly smaller font.
    const bool active = shouldDrawButtonAsDown || index > 0;
    auto fill = active ? colours[faceOn] : colours[faceOff];
    if (shouldDrawButtonAsHighlighted)
        fill = fill.brighter (kHoverBrightening);

    const auto bounds = getLocalBounds();
    g.setColour (fill);
    g.fillRect (bounds);
    g.setColour (olventColours::blueGrey);
    g.drawRect (bounds.toFloat(), 1.0f);

    g.setColour (getToggleState() ? colours[textOn] : colours[textOff]);
    g.setFont (robotoFont (active ? 14.5f : 15.0f));
    g.drawFittedText (labels[index], bounds, juce::Justification::centred, 1);
}
