/*
 * Polls a gain-reduction getter every 60 ms, keeps the last value and repaints only when it
 * changes. paint() stacks the title, the bar and the read-out from top to bottom and draws the
 * scale to the right of the bar. The bar is lightBlack and blue hangs from its top by the
 * reduction's size, so the blue length grows as the value falls toward rangeMin.
 */
#include "OlventGRMeter.h"

#include "../OlventColours.h"
#include "../OlventFonts.h"
#include "MeterScale.h"

#include <algorithm>

OlventGRMeter::OlventGRMeter (Getter g, const juce::String& t, const juce::String& u, float rangeFloorDb)
    : getter (std::move (g)), title (t), unit (u), rangeMin (rangeFloorDb), scaleMin (rangeFloorDb)
{
    startTimer (60);
}

OlventGRMeter::~OlventGRMeter()
{
    stopTimer();
}

void OlventGRMeter::poll()
{
    if (getter() != value)
    {
        value = getter();
        repaint();
    }
}

void OlventGRMeter::setScale (float minDb, float maxDb)
{
    scaleMin = minDb;
    scaleMax = maxDb;
}

juce::String OlventGRMeter::getValueText() const
{
    // With rangeMin -40, -41 reads "MAX" while -40.5 reads "-40.5".
    return value <= rangeMin - 1.0f ? juce::String ("MAX") : meterScale::signedOneDecimal (value);
}

void OlventGRMeter::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (15.0f));
    // Title row up to 15 px, read-out row up to 11 px, and up to 7 px of gap before the bar.
    const int e = std::min (h, 15);
    g.drawFittedText (title, 0, 0, w, e, juce::Justification::centred, 1);

    g.setFont (robotoFont (11.0f));
    // Drawn in brightGrey: the panel behind the read-out is softblack.
    g.setColour (olventColours::brightGrey);
    const int m = std::min (h - e, 11);
    g.drawFittedText (getValueText(), 0, h - m, w, m, juce::Justification::centred, 1);

    const int x0 = (w - barWidth) / 2;
    const int y0 = e + std::min (h - e - m, 7);
    g.setColour (olventColours::lightBlack);
    g.fillRect (x0, y0, barWidth, barHeight);

    drawScale (g, (float) x0, (float) (y0 + barHeight));

    if (value < 0.0f)
    {
        // With rangeMin -40 and rangeMax 0, a value of -10 gives depth 30 * 250 / 40 = 187.5, so
        // the top 63 px are blue; at -40 or below the whole bar is blue.
        const float depth = (std::max (rangeMin, value) - rangeMin) * (float) barHeight / (rangeMax - rangeMin);
        g.setColour (olventColours::blue);
        g.fillRect (x0, y0, barWidth, barHeight - std::min ((int) depth, barHeight));
    }

    g.setColour (olventColours::blueGrey);
    g.drawRect (juce::Rectangle<int> (x0, y0, barWidth, barHeight).toFloat(), 1.0f);
}

void OlventGRMeter::drawScale (juce::Graphics& g, float x0, float bottom) const
{
    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (11.0f));
    const float tickX = x0 + (float) barWidth;
    const float labelX = tickX + 10.0f;
    auto tick = [&] (float y) { g.fillRect (juce::Rectangle<float> (tickX, y, 5.0f, 0.5f)); };

    // Only an exact -10 floor picks this layout: five 2 dB steps of 50 px fill the 250 px bar.
    if (scaleMin == -10.0f)
    {
        // 2 dB steps over the limiter's short range.
        for (int i = 0; i <= 5; ++i)
        {
            // Ticks in the lower half move half a pixel up, those in the upper half half a pixel
            // down.
            const float y = bottom - 50.0f * (float) i + (i < 3 ? -0.5f : 0.5f);
            tick (y);
            const float level = -10.0f + 2.0f * (float) i;
            // The top label goes through getdBString to get the padded zero.
            meterScale::drawLabel (g, i == 5 ? meterScale::getdBString (0.0f) : juce::String (level), labelX, y);
        }
        return;
    }

    // 5 dB steps from -40, labelled every 10 dB.
    for (int i = 0; i <= 8; ++i)
    {
        // Eight 5 dB steps of 31.25 px also span the 250 px bar.
        const float y = bottom - 31.25f * (float) i + (i < 4 ? -0.5f : 0.5f);
        tick (y);
        if (i % 2 == 0)
            meterScale::drawLabel (g, meterScale::getdBString (5.0f * (float) i - 40.0f), labelX, y);
    }
}
