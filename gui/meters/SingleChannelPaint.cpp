/*
 * Paints one level-meter bar from stored peak, RMS and held-peak values. setLevels stores a
 * reading and only ever raises the hold, while resetHold brings the hold back down. paint maps
 * each value onto the inner area from -60 to +10 dB and colours the hold line by its level.
 */
#include "SingleChannelPaint.h"

#include "../OlventColours.h"

#include <algorithm>

namespace
{
// Bar height in pixels for a level, inside an inner height of innerH.
int barHeight (float levelDb, int innerH)
{
    // Levels above +10 dB are clamped, while levels below -60 are left to the callers, which only
    // draw when a level is above minDb. With innerH 200, -60 gives 1 px, +10 gives 200 px and -25
    // gives 100 px.
    const float level = std::min (levelDb, SingleChannelPaint::maxDb) - SingleChannelPaint::minDb;
    return std::min (innerH, (int) (level * (float) (innerH - 1) / (SingleChannelPaint::maxDb - SingleChannelPaint::minDb) + 1.0f));
}
} // namespace

void SingleChannelPaint::setLevels (float peakDb, float rmsDb)
{
    peak = peakDb;
    rms = rmsDb;
    hold = std::max (hold, peak);
}

void SingleChannelPaint::resetHold()
{
    // The hold falls to the current peak, or to silentDb when the peak is lower than that.
    hold = std::max (silentDb, peak);
}

juce::Colour SingleChannelPaint::holdColour (float holdDb)
{
    // Holds below -1 dB are grey, holds from -1 up to 0 are orange, and holds at or above full
    // scale are red.
    if (holdDb < -1.0f)
        return olventColours::brightGrey;
    if (holdDb < 0.0f)
        return olventColours::orange;
    return juce::Colours::red;
}

void SingleChannelPaint::paint (juce::Graphics& g)
{
    g.fillAll (olventColours::lightBlack);
    const int c = std::max (0, getHeight() - 2);
    const int b = std::max (0, getWidth() - 2);

    // The translucent peak bar is drawn first so that the solid RMS bar covers its lower part.
    if (peak > minDb)
    {
        const int h = barHeight (peak, c);
        g.setColour (olventColours::blue.withAlpha ((juce::uint8) 0x80));
        g.fillRect (1, c - h + 1, b, h);
    }
    if (rms > minDb)
    {
        const int h = barHeight (rms, c);
        g.setColour (olventColours::blue);
        g.fillRect (1, c - h + 1, b, h);
    }

    const float shownHold = std::max (hold, peak);
    // minDb maps to row c and maxDb to row 1, clamped to 1 through c + 1. With c = 200, a hold at
    // 0 dB lands on row 29.
    const float y = juce::jlimit (1.0f, (float) (c + 1),
                                  (shownHold - minDb) * (float) (1 - c) / (maxDb - minDb) + (float) c);
    g.setColour (holdColour (shownHold));
    g.fillRect (1, (int) y, b, 2);

    g.setColour (olventColours::blueGrey);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}
