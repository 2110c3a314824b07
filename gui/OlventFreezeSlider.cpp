/*
 * Polls an int state through the supplied getter every 20 ms, colours the thumb blue when the
 * state is nonzero and grey when it is zero, and repaints only when the state changes.
 */
#include "OlventFreezeSlider.h"

#include "OlventColours.h"

OlventFreezeSlider::OlventFreezeSlider (std::function<int()> getter) : stateGetter (std::move (getter))
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseDragSensitivity (dragSensitivityPixels);
    setLookAndFeel (&lookAndFeel);
    applyStateColour (cachedState.load());
    pollState();
    startTimer (pollIntervalMs);
}

OlventFreezeSlider::~OlventFreezeSlider()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void OlventFreezeSlider::pollState()
{
    // An empty getter counts as state 0, which keeps the thumb grey.
    const int state = stateGetter ? stateGetter() : 0;
    if (state == cachedState.load())
        return;

    cachedState.store (state);
    applyStateColour (state);
    repaint();
}

void OlventFreezeSlider::applyStateColour (int state)
{
    setColour (juce::Slider::thumbColourId, state != 0 ? olventColours::blue : olventColours::grey);
}
