#pragma once

#include "chain/MeterReadings.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tavrin::render
{
// A one-page picture of a render: output momentary and short-term loudness against the target and
// the input's short-term loudness, the band, limiter and leveller gain reduction, and the freeze
// gate, over the programme's duration. Rows are gathered into a fixed number of time bins, so the
// memory it needs does not depend on the programme's length.
class LoudnessPlot
{
public:
    LoudnessPlot (double durationSeconds, float targetLufs);

    void addOutputRow (const MeterRow& row);
    void addInputLoudness (double timeSeconds, double shortTermLufs);

    void setTitle (const juce::String& title, const juce::String& subtitle);

    juce::Image render (int width = 1600, int height = 1000) const;
    // Draws the picture into `bounds`, laid out for their size; below 960 x 600 it is laid out
    // on that and scaled down.
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds) const;

    // Writes the rendered image as PNG; false when the stream fails.
    bool writePng (juce::OutputStream& stream) const;

    struct Series;

private:
    struct Bin
    {
        float maxMomentary = -1.0e9f;
        double shortTermSum = 0.0;
        int shortTermCount = 0;
        double inputSum = 0.0;
        int inputCount = 0;
        std::array<float, kGainReductionMeters> minGainReduction {};
        int rows = 0;
        int freezeRows = 0;
    };

    Bin& binAt (double timeSeconds);
    Series series() const;

    double durationSeconds;
    float targetLufs;
    juce::String title, subtitle;
    std::vector<Bin> bins;
};
} // namespace tavrin::render
