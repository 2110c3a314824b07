/*
 * Reads three loudness getters on a 20 ms timer, stacks them in one bar and shows a held long-term
 * maximum in the read-out, which a second timer clears every second. The poll also counts the
 * polls the held value spends above the target, which drives the read-out's colour, and keeps a
 * momentary-peak marker that lapses after 4 s. setTarget moves the scale window, and both paint
 * and scaleY read it. Until setTarget is first called, the window is -60 to 0 rather than target
 * ±4.
 */
#include "OlventLoudnessMultiMeter.h"

#include "../OlventColours.h"
#include "../OlventFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kReadoutHeight = 27;
constexpr float kArrowLength = 18.0f;
constexpr float kArrowHalfHeight = 8.0f;
constexpr float kArrowOffset = 158.0f; // half the scale height below its top
} // namespace

// The bar and read-out get the initial window and hold settings before the timers start, so the
// first poll already draws with them.
OlventLoudnessMultiMeter::OlventLoudnessMultiMeter (Getter g1, Getter g2, Getter g3, const juce::String& t)
    : longTerm (std::move (g1)), shortTerm (std::move (g2)), momentary (std::move (g3)), title (t)
{
    bar.floor = scaleFloor;
    bar.top = scaleTop;
    bar.showMarker = true;

    readout.value = noReading;
    readout.floor = readoutFloor;
    readout.targetMode = true;
    readout.target = target;
    readout.holdLimit = holdLimit;
    readout.holdCount = 0;

    addAndMakeVisible (bar);
    addAndMakeVisible (readout);
    startTimer (pollTimer, pollIntervalMs);
    startTimer (holdTimer, 1000);
}

OlventLoudnessMultiMeter::~OlventLoudnessMultiMeter()
{
    stopTimer (pollTimer);
    stopTimer (holdTimer);
}

void OlventLoudnessMultiMeter::timerCallback (int timerID)
{
    if (timerID == pollTimer)
        poll();
    else if (timerID == holdTimer)
        resetHeld();
}

void OlventLoudnessMultiMeter::setTarget (float targetLufs)
{
    target = targetLufs;
    // For a target of -16 the window becomes -20 to -12, and scaleY, the ticks and the bar all
    // follow it.
    scaleFloor = targetLufs - windowHalfWidth;
    scaleTop = targetLufs + windowHalfWidth;
    bar.floor = scaleFloor;
    bar.top = scaleTop;
    readout.target = targetLufs;
    readout.holdCount = 0;
    held = noReading;
    bar.repaint();
    readout.repaint();
    repaint();
}

void OlventLoudnessMultiMeter::poll()
{
    const float a = longTerm();
    const float s = shortTerm();
    const float m = momentary();
    // held starts at noReading, one below the read-out floor, so the first reading always replaces
    // it.
    held = std::max (held, a);

    bool turnedRed = false;
    if (showHold)
    {
        if (held > target)
        {
            ++holdCount;
            ++readout.holdCount;
            // Only the poll that brings the count to exactly 750 (15 s at 20 ms) flags a repaint,
            // because the read-out changes colour while its value may stay the same.
            turnedRed = readout.holdCount == holdLimit;
        }
        else
        {
            holdCount = 0;
            readout.holdCount = 0;
        }
    }

    const float shown = showHold ? held : a;
    if (a != bar.longTermValue || s != bar.shortTermValue || m != bar.momentaryValue || shown != readout.value || turnedRed)
    {
        bar.longTermValue = a;
        bar.shortTermValue = s;
        bar.momentaryValue = m;
        bar.repaint();
        readout.value = shown;
        readout.repaint();
    }

    // A new momentary maximum restarts the window and moves the marker; a lower value leaves the
    // marker where it was.
    if (m > peak)
    {
        peakTicks = 0;
        peak = m;
        bar.marker = m;
        bar.repaint();
    }

    // 4000 / 20 = 200 polls. After 200 polls without a new maximum, peak drops to -60, so the next
    // momentary reading above -60 sets a new marker.
    if (++peakTicks == peakWindowMs / pollIntervalMs)
    {
        peak = -60.0f;
        peakTicks = 0;
    }
}

void OlventLoudnessMultiMeter::resized()
{
    const int w = getWidth();
    // The title strip takes up to 22 px. The bar is always 315 px tall: when less height is left,
    // it is shifted up by half the shortfall. With a height of 400, the bar sits at y 22 and the
    // read-out at 22 + 315 + (378 − 315 − 27) / 2 = 355.
    const int t = std::min (getHeight(), 22);
    const int d = getHeight() - t;
    const int k = std::min (d, barHeight);
    bar.setBounds ((w - barWidth) / 2, t - (barHeight - k) / 2, barWidth, barHeight);
    readout.setBounds ((w - barWidth) / 2, t + k + (d - k - kReadoutHeight) / 2, barWidth, kReadoutHeight);
}

float OlventLoudnessMultiMeter::scaleTopY() const
{
    // This is a 15 px title plus a 7 px gap, so the scale top is y 22 once the component is at
    // least 22 px tall.
    const int f = std::min (getHeight(), 15);
    return (float) (f + std::min (getHeight() - f, 7));
}

float OlventLoudnessMultiMeter::scaleY (float lufs) const
{
    const float baseY = scaleTopY() + (float) barHeight;
    // The mapping is linear: scaleFloor maps to the bottom row and scaleTop to the top row. With
    // the window -20 to -12, -16 maps to 22 + 315 − 4 × 315 / 8 = 179.5.
    return baseY - (lufs - scaleFloor) * (float) barHeight / (scaleTop - scaleFloor);
}

juce::Point<float> OlventLoudnessMultiMeter::getArrowTip() const
{
    // The tip sits on the bar's left edge. With the window centred on the target, the target's row
    // is 157.5 px below the scale top, so the arrow points at it to within half a pixel.
    return { (float) ((getWidth() - barWidth) / 2), scaleTopY() + kArrowOffset };
}

void OlventLoudnessMultiMeter::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (15.0f));
    const int f = std::min (h, 15);
    g.drawFittedText (title, 0, 0, w, f, juce::Justification::centred, 1);

    const auto font = robotoFont (11.0f);
    g.setFont (font);
    const int fontHeight = (int) font.getHeight();
    const float x0 = (float) ((w - barWidth) / 2);
    const float tickX = x0 + (float) barWidth;
    const float labelX = tickX + 15.0f;
    // Steps of 0.5 are exact in float, so from a whole or half floor, whole values are hit exactly
    // and get a long tick and a label, while halves get a short tick.
    for (float v = scaleFloor; v <= (float) (int) scaleTop; v += 0.5f)
    {
        const float y = scaleY (v);
        // This skips rows that would fall into the title strip.
        if (y < 22.0f)
            continue;
        const bool whole = v == std::floor (v);
        g.fillRect (juce::Rectangle<float> (tickX, y - 0.5f, whole ? 10.0f : 5.0f, 1.0f));
        if (whole)
            g.drawText (juce::String ((int) v), (int) labelX, (int) (y - (float) (fontHeight / 2)), 40, fontHeight,
                        juce::Justification::centredLeft, false);
    }

    const auto tip = getArrowTip();
    juce::Path arrow;
    // The triangle points right, with its tip on the bar edge, and is 18 px long and 16 px tall.
    arrow.addTriangle (tip.x, tip.y, tip.x - kArrowLength, tip.y + kArrowHalfHeight, tip.x - kArrowLength, tip.y - kArrowHalfHeight);
    g.setColour (olventColours::orange);
    g.fillPath (arrow);
}
