/*
 * Shows two SingleChannelPaint bars fed by four getters. The 20 ms timer compares the four
 * readings with what the bars hold and, only when one differs, sets and repaints both bars; the 1
 * s timer resets each bar's hold and repaints only the bars whose hold moved. paint() draws the L
 * and R captions and a tick scale right of the bars.
 */
#include "OlventLevelsMeter.h"

#include "../OlventColours.h"
#include "../OlventFonts.h"
#include "MeterScale.h"

#include <algorithm>

namespace
{
constexpr int kBarWidth = 35;
constexpr int kBarHeight = 315;
constexpr int kScaleX = 2 * kBarWidth;
constexpr float kStepPixels = 22.5f; // 5 dB
} // namespace

OlventLevelsMeter::OlventLevelsMeter (Getters g) : getters (std::move (g))
{
    addAndMakeVisible (left);
    addAndMakeVisible (right);
    startTimer (pollTimer, 20);
    startTimer (holdTimer, 1000);
}

OlventLevelsMeter::~OlventLevelsMeter()
{
    stopTimer (pollTimer);
    stopTimer (holdTimer);
}

void OlventLevelsMeter::timerCallback (int timerID)
{
    if (timerID == pollTimer)
        poll();
    else if (timerID == holdTimer)
        resetHolds();
}

void OlventLevelsMeter::poll()
{
    // Any single changed reading refreshes both bars together.
    const bool changed = getters.peakL() != left.getPeak()
                      || getters.peakR() != right.getPeak()
                      || getters.rmsL() != left.getRms()
                      || getters.rmsR() != right.getRms();
    if (! changed)
        return;

    const float peakL = getters.peakL();
    const float peakR = getters.peakR();
    const float rmsL = getters.rmsL();
    const float rmsR = getters.rmsR();
    left.setLevels (peakL, rmsL);
    right.setLevels (peakR, rmsR);
    left.repaint();
    right.repaint();
}

void OlventLevelsMeter::resetHolds()
{
    for (auto* bar : { &left, &right })
    {
        const float before = bar->getHold();
        bar->resetHold();
        // Compared with the hold before the reset, so bars whose hold did not change are not
        // repainted.
        if (bar->getHold() != before)
            bar->repaint();
    }
}

void OlventLevelsMeter::resized()
{
    // The bars keep a fixed 35 x 315 size whatever the component size; only their top offset, up
    // to 22 px, follows the height.
    const int t = std::min (getHeight(), 22);
    left.setBounds (0, t, kBarWidth, kBarHeight);
    right.setBounds (kBarWidth, t, kBarWidth, kBarHeight);
}

void OlventLevelsMeter::paint (juce::Graphics& g)
{
    const int h = getHeight();
    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (15.0f));
    const int f = std::min (h, 15);
    g.drawFittedText ("L", 0, 0, kBarWidth, f, juce::Justification::centred, 1);
    g.drawFittedText ("R", kBarWidth, 0, kBarWidth, f, juce::Justification::centred, 1);

    g.setFont (robotoFont (11.0f));
    // Title row up to 15 px plus up to 7 px of gap puts the scale's bottom at the bars' bottom,
    // 337 px when the height is at least 22.
    const float baseY = (float) (f + std::min (h - f, 7) + kBarHeight);
    for (int i = 0; i <= 14; ++i)
    {
        // Fourteen 5 dB steps of 22.5 px span the 315 px bar, 70 dB above
        // SingleChannelPaint::minDb; the lower seven ticks move half a pixel up, the rest down.
        const float y = baseY - kStepPixels * (float) i + (i < 7 ? -0.5f : 0.5f);
        const bool major = i % 2 == 0;
        // Ticks on every 10 dB are 5 px long and labelled; those between are 2.5 px and
        // unlabelled.
        g.fillRect (juce::Rectangle<float> ((float) kScaleX, y, major ? 5.0f : 2.5f, 0.5f));
        if (major)
            meterScale::drawLabel (g, meterScale::getdBString (SingleChannelPaint::minDb + 5.0f * (float) i),
                                   (float) kScaleX + 10.0f, y);
    }
}
