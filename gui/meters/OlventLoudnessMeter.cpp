/*
 * Drives a LUFSPaint bar and a readout from one loudness getter. Both children get the meter's
 * floor, top, target and holdLimit in the constructor, and setTarget updates them again. Each 20
 * ms poll keeps held as a running maximum, counts consecutive polls with held above the target,
 * and pushes value and held into the children; the 1 s timer runs resetHeld.
 */
#include "OlventLoudnessMeter.h"

#include "../OlventColours.h"
#include "../OlventFonts.h"
#include "MeterScale.h"

#include <algorithm>
#include <array>

namespace
{
// Placed by linear mapping from floor to top, so the marks are not evenly spaced on the bar.
constexpr std::array<float, 10> kMarksLufs { -40.0f, -30.0f, -24.0f, -20.0f, -16.0f, -12.0f, -9.0f, -6.0f, -3.0f, 0.0f };
constexpr int kReadoutHeight = 27;
} // namespace

OlventLoudnessMeter::OlventLoudnessMeter (Getter g, const juce::String& n, bool hold)
    : getter (std::move (g)), name (n), showHold (hold)
{
    bar.value = -60.0f;
    bar.hold = -60.0f;
    bar.floor = floor;
    bar.top = top;
    bar.showHold = showHold;
    bar.target = target;
    bar.holdLimit = holdLimit;
    bar.holdCount = 0;

    // The readout starts at noReading rather than a level, so nothing is shown until a reading
    // arrives.
    readout.value = noReading;
    readout.floor = floor;
    readout.targetMode = showHold;
    readout.target = target;
    readout.holdLimit = holdLimit;
    readout.holdCount = 0;

    addAndMakeVisible (bar);
    addAndMakeVisible (readout);
    startTimer (pollTimer, 20);
    startTimer (holdTimer, 1000);
}

OlventLoudnessMeter::~OlventLoudnessMeter()
{
    stopTimer (pollTimer);
    stopTimer (holdTimer);
}

void OlventLoudnessMeter::timerCallback (int timerID)
{
    if (timerID == pollTimer)
        poll();
    else if (timerID == holdTimer)
        resetHeld();
}

void OlventLoudnessMeter::setTarget (float targetLufs)
{
    target = targetLufs;
    bar.target = targetLufs;
    bar.holdCount = 0;
    readout.target = targetLufs;
    readout.holdCount = 0;
    // held restarts so a level measured against the old target does not count toward the new one.
    held = noReading;
}

void OlventLoudnessMeter::poll()
{
    const float u = getter();
    held = std::max (held, u);

    // Reaching the limit turns the held line red even when the readings stand still.
    bool turnedRed = false;
    if (showHold)
    {
        // Counts consecutive polls of 20 ms each; any poll with held at or below the target
        // restarts the count.
        if (held > target)
        {
            ++bar.holdCount;
            ++readout.holdCount;
            // True only on the poll where the count equals holdLimit, forcing a single repaint;
            // later polls repaint only when the readings change.
            turnedRed = bar.holdCount == holdLimit;
        }
        else
        {
            bar.holdCount = 0;
            readout.holdCount = 0;
        }
    }

    if (u != bar.value || held != bar.hold || turnedRed)
    {
        bar.value = u;
        bar.hold = held;
        bar.repaint();
        // The readout shows the held maximum, not the current reading.
        readout.value = held;
        readout.repaint();
    }
}

void OlventLoudnessMeter::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int t = std::min (h, 22);
    const int k = std::min (h - t, kReadoutHeight);
    bar.setBounds ((w - barWidth) / 2, t, barWidth, barHeight);
    // With at least 27 px below the title the readout sits flush at the bottom; with 17 px, k is
    // 17 and y is h - 22, so it overhangs the bottom by 5 px.
    readout.setBounds ((w - barWidth) / 2, h - k - (kReadoutHeight - k) / 2, barWidth, kReadoutHeight);
}

void OlventLoudnessMeter::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (15.0f));
    const int f = std::min (h, 15);
    g.drawFittedText (name, 0, 0, w, f, juce::Justification::centred, 1);

    g.setFont (robotoFont (11.0f));
    // Title row up to 15 px plus up to 7 px of gap matches the bar's top at t when the height is
    // at least 22.
    const float baseY = (float) (f + std::min (h - f, 7) + barHeight);
    const float tickX = (float) ((w - barWidth) / 2 + barWidth);
    for (size_t i = 0; i < kMarksLufs.size(); ++i)
    {
        const float mark = kMarksLufs[i];
        // A mark at the floor sits at the bar's bottom and one at top barHeight above it; the
        // first five marks move half a pixel up, the rest half a pixel down.
        const float y = baseY - (mark - floor) / (top - floor) * (float) barHeight + (i < 5 ? -0.5f : 0.5f);
        g.fillRect (juce::Rectangle<float> (tickX, y, 5.0f, 0.5f));
        meterScale::drawLabel (g, meterScale::getdBString (mark), tickX + 10.0f, y);
    }
}
