/*
 * Gathers output meter rows and input loudness into time bins and draws them as a picture with
 * three panels sharing one time axis: loudness against the target, freeze-gate shading, and gain
 * reduction per meter. `addOutputRow` and `addInputLoudness` fold each reading into the bin its
 * 100 ms window falls in. `series()` turns the bins into one value per bin, plus the extremes that
 * set each panel's range. `draw()` lays out the panels and calls the drawing helpers in turn.
 * `render()` and `writePng()` draw into a fresh image, so the plot can be drawn again as more rows
 * arrive.
 */
#include "report/LoudnessPlot.h"

#include <BinaryData.h>

#include <cmath>

namespace tavrin::render
{
namespace
{
// Upper bound on the number of bins; longer programmes get wider bins instead of more of them.
constexpr int kMaxBins = 1200;
// Marks "no value in this bin". Every real reading compares greater, so `v > kNoValue` is the
// presence test throughout. The default `Bin::maxMomentary` equals it.
constexpr float kNoValue = -1.0e9f;
// Readings at or below this level, or not finite, are treated as silence and left out. It is also
// the lowest the loudness axis can go.
constexpr float kLowestLufs = -70.0f;
// Layout size below which the picture is laid out at this size and scaled down.
const juce::Point<int> kMinimumSize { 960, 600 };

const juce::Colour kBackground { 0xffffffff };
const juce::Colour kInk { 0xff212529 };
const juce::Colour kMutedInk { 0xff5c636a };
const juce::Colour kGrid { 0xffe3e6e9 };
const juce::Colour kFrame { 0xffadb5bd };
const juce::Colour kMomentary { 0xfff7b27a };
const juce::Colour kShortTerm { 0xffd9480f };
const juce::Colour kInputLoudness { 0xff4c6ef5 };
const juce::Colour kTarget { 0xffc2255c };
const juce::Colour kFreeze { 0xff1c7ed6 };

struct MeterStyle
{
    const char* name;
    juce::Colour colour;
    float thickness;
};

// One style per gain-reduction meter, in meter order. The two heavier lines are the limiter and
// leveller.
const std::array<MeterStyle, kGainReductionMeters> kMeterStyles { {
    { "Low band", juce::Colour (0xff862e9c), 1.6f },
    { "Mid band", juce::Colour (0xff2b8a3e), 1.6f },
    { "Presence band", juce::Colour (0xff1971c2), 1.6f },
    { "High band", juce::Colour (0xfff08c00), 1.6f },
    { "Limiter", juce::Colour (0xff212529), 2.2f },
    { "Leveller", juce::Colour (0xffe64980), 2.2f },
} };

juce::Font plotFont (float height)
{
    // A function-local static, so the typeface is made from the embedded font data once, on the
    // first call, and shared by every later call.
    static const juce::Typeface::Ptr roboto =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoRegular_ttf, (size_t) BinaryData::RobotoRegular_ttfSize);
    return juce::Font (roboto).withHeight (height);
}

// A round tick spacing giving about `ticks` ticks over `range`.
double niceStep (double range, double ticks, std::initializer_list<double> candidates)
{
    for (const double step : candidates)
        if (range / step <= ticks)
            return step;
    return *(candidates.end() - 1);
}

juce::String clockText (double seconds, bool withHours)
{
    // Rounded to whole seconds; 3725.4 becomes 3725, shown as "1:02:05" with hours or "62:05"
    // without, since minutes are not wrapped at 60 in that form.
    const auto total = (int) std::lround (seconds);
    const int h = total / 3600, m = (total / 60) % 60, s = total % 60;
    if (withHours)
        return juce::String (h) + ":" + juce::String (m).paddedLeft ('0', 2) + ":" + juce::String (s).paddedLeft ('0', 2);
    return juce::String (total / 60) + ":" + juce::String (s).paddedLeft ('0', 2);
}

// Maps time and value into a panel.
struct Panel
{
    juce::Rectangle<float> area;
    double duration;
    double low, high;

    // Needs a non-zero duration and `high != low`; both callers ensure this.
    float x (double t) const { return area.getX() + (float) (t / duration) * area.getWidth(); }
    // Screen y grows downward, so `low` lands on the bottom edge and `high` on the top.
    float y (double v) const { return area.getBottom() - (float) ((v - low) / (high - low)) * area.getHeight(); }
};

// Strokes the series in short overlapping pieces: one long zigzag path would need a scan-line
// table as wide as its busiest row, which for a busy two-hour programme runs to megabytes.
void drawSeries (juce::Graphics& g, const Panel& panel, const std::vector<float>& values, juce::Colour colour,
                 float thickness)
{
    constexpr int kPointsPerPiece = 32;
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (panel.area.toNearestInt());
    g.setColour (colour);
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path piece;
    int points = 0;
    juce::Point<float> last;
    const auto n = values.size();
    // Runs one step past the end, treating `i == n` as a gap, so that the last piece is stroked.
    for (size_t i = 0; i <= n; ++i)
    {
        const bool present = i < n && values[i] > kNoValue;
        // A gap or a full piece strokes what has been built. At consecutive gaps the path is empty
        // and nothing is drawn.
        if (! present || points == kPointsPerPiece)
        {
            g.strokePath (piece, stroke);
            piece.clear();
            points = 0;
            // Only a full piece restarts from the previous point. At a gap `present` is false, so
            // the line really breaks there.
            if (present) // continue the line from the last point of the previous piece
            {
                piece.startNewSubPath (last);
                points = 1;
            }
        }
        if (! present)
            continue;
        // Bin i covers i/n to (i+1)/n of the duration, and its value is drawn at the bin's centre.
        last = { panel.x (panel.duration * ((double) i + 0.5) / (double) n), panel.y (values[i]) };
        if (points == 0)
            piece.startNewSubPath (last);
        else
            piece.lineTo (last);
        ++points;
    }
}

void drawValueAxis (juce::Graphics& g, const Panel& panel, double step, const juce::String& title)
{
    g.setFont (plotFont (15.0f));
    // Starts at the lowest multiple of `step` at or above `low`. The 1e-9 keeps the top tick
    // despite rounding drift; low -35, high -5 and step 5 give ticks -35, -30 … -5. Labels are
    // rounded to integers, which suits the whole-number steps used.
    for (double v = std::ceil (panel.low / step) * step; v <= panel.high + 1e-9; v += step)
    {
        const float y = panel.y (v);
        g.setColour (kGrid);
        g.drawHorizontalLine ((int) std::lround (y), panel.area.getX(), panel.area.getRight());
        g.setColour (kMutedInk);
        g.drawText (juce::String ((int) std::lround (v)), juce::Rectangle<float> (panel.area.getX() - 60, y - 9, 50, 18),
                    juce::Justification::centredRight);
    }
    g.setColour (kInk);
    g.setFont (plotFont (17.0f));
    g.drawText (title, juce::Rectangle<float> (panel.area.getX(), panel.area.getY() - 28, 600, 22),
                juce::Justification::centredLeft);
}

void drawTimeGrid (juce::Graphics& g, const Panel& panel, double step)
{
    g.setColour (kGrid);
    // Starts one step in and stops short of the end, so no grid line lies on the frame's left or
    // right edge.
    for (double t = step; t < panel.duration - 1e-9; t += step)
        g.drawVerticalLine ((int) std::lround (panel.x (t)), panel.area.getY(), panel.area.getBottom());
}

void drawFrame (juce::Graphics& g, const Panel& panel)
{
    g.setColour (kFrame);
    g.drawRect (panel.area, 1.0f);
}

struct LegendEntry
{
    juce::String label;
    juce::Colour colour;
    float thickness;
    bool dashed = false;
};

void drawLegend (juce::Graphics& g, juce::Point<float> topLeft, const std::vector<LegendEntry>& entries)
{
    g.setFont (plotFont (15.0f));
    float y = topLeft.y;
    for (const auto& e : entries)
    {
        g.setColour (e.colour);
        const juce::Line<float> line (topLeft.x, y + 9, topLeft.x + 28, y + 9);
        if (e.dashed)
        {
            const float dashes[] = { 6.0f, 4.0f };
            g.drawDashedLine (line, dashes, 2, e.thickness);
        }
        else
            g.drawLine (line, e.thickness);
        g.setColour (kInk);
        g.drawText (e.label, juce::Rectangle<float> (topLeft.x + 36, y, 180, 18), juce::Justification::centredLeft);
        // Entries sit 24 px apart, each with an 18 px text row.
        y += 24;
    }
}
} // namespace

// The duration is clamped to at least 0.1 s, so `binAt` and the panels never divide by zero. There
// is one bin per 100 ms, capped at `kMaxBins`: 60 s gives 600 bins, while two hours gives 1200
// bins of 6 s each. The 1e-9 stops products landing just above a whole number, like 0.3 × 10, from
// adding a bin.
LoudnessPlot::LoudnessPlot (double seconds, float target)
    : durationSeconds (std::max (seconds, 0.1)), targetLufs (target),
      bins ((size_t) juce::jlimit (1, kMaxBins, (int) std::ceil (durationSeconds * 10.0 - 1e-9)))
{
}

LoudnessPlot::Bin& LoudnessPlot::binAt (double timeSeconds)
{
    // Times outside 0 to duration clamp to the first or last bin, so readings beyond the stated
    // duration accumulate in the last bin.
    const auto index = (int) std::floor (timeSeconds / durationSeconds * (double) bins.size());
    return bins[(size_t) juce::jlimit (0, (int) bins.size() - 1, index)];
}

void LoudnessPlot::addOutputRow (const MeterRow& row)
{
    // Shifting back 50 ms files the row under its window's middle, so a row stamped on a bin
    // boundary counts in the bin before it; with 100 ms bins, a row at 0.1 s goes to bin 0.
    auto& bin = binAt (row.timeSeconds - 0.05); // the row covers the 100 ms before its time
    // Each bin keeps the loudest momentary reading but the mean of its short-term readings.
    if (std::isfinite (row.momentaryLufs) && row.momentaryLufs > kLowestLufs)
        bin.maxMomentary = std::max (bin.maxMomentary, row.momentaryLufs);
    if (std::isfinite (row.shortTermLufs) && row.shortTermLufs > kLowestLufs)
    {
        bin.shortTermSum += row.shortTermLufs;
        ++bin.shortTermCount;
    }
    // `minGainReduction` starts at zero, so a bin's first row seeds it rather than being compared
    // with zero. After that the lowest value is kept, which the reduction panel shows as the
    // deepest.
    for (size_t k = 0; k < bin.minGainReduction.size(); ++k)
        bin.minGainReduction[k] = bin.rows == 0 ? row.gainReductionDb[k]
                                                : std::min (bin.minGainReduction[k], row.gainReductionDb[k]);
    ++bin.rows;
    // Counts frozen rows, so `series()` can shade each bin by the share of its rows that froze.
    bin.freezeRows += row.freezeGate;
}

void LoudnessPlot::addInputLoudness (double timeSeconds, double shortTermLufs)
{
    // Uses the same silence filter as the output readings, so only audible input is averaged.
    if (! (std::isfinite (shortTermLufs) && shortTermLufs > kLowestLufs))
        return;
    auto& bin = binAt (timeSeconds - 0.05);
    bin.inputSum += shortTermLufs;
    ++bin.inputCount;
}

void LoudnessPlot::setTitle (const juce::String& t, const juce::String& s)
{
    title = t;
    subtitle = s;
}

// The plot's series, one value per bin (kNoValue where a bin has none), and their extremes; the
// freeze gate as the shade of each bin where it froze.
struct LoudnessPlot::Series
{
    std::vector<float> momentary, shortTerm, input, freezeAlpha;
    std::array<std::vector<float>, kGainReductionMeters> reduction;
    // `lowest` and `highest` are seeded with the target, so the loudness axis always contains the
    // target line even when the readings sit far from it. `deepest` starts at 0 dB, the top of the
    // reduction panel.
    float lowest, highest, deepest = 0.0f;
};

LoudnessPlot::Series LoudnessPlot::series() const
{
    const auto n = bins.size();
    Series s { std::vector<float> (n, kNoValue), std::vector<float> (n, kNoValue), std::vector<float> (n, kNoValue),
               std::vector<float> (n, kNoValue), {}, targetLufs, targetLufs };
    for (auto& r : s.reduction)
        r.assign (n, kNoValue);
    for (size_t i = 0; i < n; ++i)
    {
        const auto& b = bins[i];
        if (b.maxMomentary > kLowestLufs)
            s.momentary[i] = b.maxMomentary;
        if (b.shortTermCount > 0)
            s.shortTerm[i] = (float) (b.shortTermSum / b.shortTermCount);
        if (b.inputCount > 0)
            s.input[i] = (float) (b.inputSum / b.inputCount);
        // The extremes cover all three loudness series, so none of them falls off the axis.
        for (const float v : { s.momentary[i], s.shortTerm[i], s.input[i] })
            if (v > kNoValue)
            {
                s.lowest = std::min (s.lowest, v);
                s.highest = std::max (s.highest, v);
            }
        if (b.rows > 0 && b.freezeRows > 0)
            s.freezeAlpha[i] = 0.25f + 0.75f * (float) b.freezeRows / (float) b.rows;
        // Bins without rows keep `kNoValue` for every meter, which breaks the lines there.
        if (b.rows > 0)
            for (size_t k = 0; k < s.reduction.size(); ++k)
            {
                s.reduction[k][i] = b.minGainReduction[k];
                s.deepest = std::min (s.deepest, b.minGainReduction[k]);
            }
    }
    return s;
}

namespace
{
void drawLoudness (juce::Graphics& g, const Panel& loud, const LoudnessPlot::Series& s, float targetLufs, double timeStep,
                   float legendX)
{
    drawTimeGrid (g, loud, timeStep);
    // For a 40 LU range, steps of 1 and 2 give too many ticks, so 5 (8 ticks) is used.
    drawValueAxis (g, loud, niceStep (loud.high - loud.low, 10.0, { 1, 2, 5, 10, 20 }), "Loudness (LUFS)");
    drawSeries (g, loud, s.momentary, kMomentary, 1.3f);
    // Drawn thin to thick, so the short-term output line ends up on top.
    drawSeries (g, loud, s.input, kInputLoudness, 2.0f);
    drawSeries (g, loud, s.shortTerm, kShortTerm, 2.6f);
    const float dashes[] = { 10.0f, 6.0f };
    g.setColour (kTarget);
    g.drawDashedLine ({ loud.area.getX(), loud.y (targetLufs), loud.area.getRight(), loud.y (targetLufs) }, dashes, 2, 2.0f);
    drawFrame (g, loud);
    drawLegend (g, { legendX, loud.area.getY() },
                { { "Output short-term", kShortTerm, 2.6f },
                  { "Output momentary", kMomentary, 2.0f },
                  { "Input short-term", kInputLoudness, 2.0f },
                  { "Target " + juce::String (targetLufs, 1) + " LUFS", kTarget, 2.0f, true } });
}

// Shaded where the gate froze the processing (no programme above its threshold).
void drawFreezeGate (juce::Graphics& g, const Panel& freeze, const std::vector<float>& freezeAlpha, float legendX)
{
    const auto n = freezeAlpha.size();
    const auto area = freeze.area;
    for (size_t i = 0; i < n; ++i)
        if (freezeAlpha[i] > kNoValue)
        {
            const float x0 = freeze.x (freeze.duration * (double) i / (double) n);
            const float x1 = freeze.x (freeze.duration * (double) (i + 1) / (double) n);
            g.setColour (kFreeze.withAlpha (freezeAlpha[i]));
            // At least one pixel wide, so narrow bins in a long programme stay visible.
            g.fillRect (juce::Rectangle<float> (x0, area.getY(), std::max (1.0f, x1 - x0), area.getHeight()));
        }
    drawFrame (g, freeze);
    g.setColour (kInk);
    g.setFont (plotFont (17.0f));
    g.drawText ("Freeze gate", juce::Rectangle<float> (area.getX(), area.getY() - 26, 400, 22), juce::Justification::centredLeft);
    drawLegend (g, { legendX, area.getY() + 4 }, { { "Frozen", kFreeze, 8.0f } });
}

void drawGainReduction (juce::Graphics& g, const Panel& gr, const LoudnessPlot::Series& s, double timeStep, float legendX)
{
    drawTimeGrid (g, gr, timeStep);
    // `gr.low` is at most -6, so the range is never under 6 dB; at -12, a step of 1 gives 12
    // ticks, over 8, so 2 is used.
    drawValueAxis (g, gr, niceStep (-gr.low, 8.0, { 1, 2, 3, 5, 10 }), "Gain reduction (dB)");
    std::vector<LegendEntry> legend;
    for (size_t k = 0; k < s.reduction.size(); ++k)
    {
        drawSeries (g, gr, s.reduction[k], kMeterStyles[k].colour, kMeterStyles[k].thickness);
        legend.push_back ({ kMeterStyles[k].name, kMeterStyles[k].colour, kMeterStyles[k].thickness });
    }
    drawFrame (g, gr);
    drawLegend (g, { legendX, gr.area.getY() }, legend);
}

void drawTimeAxis (juce::Graphics& g, const Panel& gr, float bottom, double timeStep)
{
    const auto duration = gr.duration;
    // From one hour on, labels take the h:mm:ss form so that they do not grow as minutes pass 60.
    const bool hours = duration >= 3600.0;
    g.setFont (plotFont (15.0f));
    g.setColour (kMutedInk);
    for (double t = 0.0; t <= duration + 1e-9; t += timeStep)
        g.drawText (clockText (t, hours), juce::Rectangle<float> (gr.x (t) - 40, bottom + 6, 80, 18), juce::Justification::centred);
    g.setColour (kInk);
    g.setFont (plotFont (17.0f));
    g.drawText (hours ? "Time (h:mm:ss)" : "Time (m:ss)",
                juce::Rectangle<float> (gr.area.getX(), bottom + 30, gr.area.getWidth(), 22), juce::Justification::centred);
}
} // namespace

juce::Image LoudnessPlot::render (int width, int height) const
{
    // The image is cleared when created, then filled by `draw()`.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    draw (g, { width, height });
    return image;
}

void LoudnessPlot::draw (juce::Graphics& g, juce::Rectangle<int> bounds) const
{
    if (bounds.isEmpty())
        return;
    const auto s = series();
    const juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (bounds);
    g.setOrigin (bounds.getPosition());
    // Laid out on at least kMinimumSize, scaled down into smaller bounds.
    const float scale = std::min ({ 1.0f, (float) bounds.getWidth() / (float) kMinimumSize.x,
                                    (float) bounds.getHeight() / (float) kMinimumSize.y });
    if (scale < 1.0f)
        g.addTransform (juce::AffineTransform::scale (scale));
    // Sizes in layout units, which is the bounds divided by the scale, so they are at least the
    // minimum size whenever scaling applies.
    const int width = juce::roundToInt ((float) bounds.getWidth() / scale);
    const int height = juce::roundToInt ((float) bounds.getHeight() / scale);
    g.fillAll (kBackground);

    // 230 px are kept on the right for the legends, which start 24 px past the panels.
    const float left = 90.0f, right = (float) width - 230.0f, legendX = right + 24;
    const float loudnessTop = 110.0f, loudnessBottom = (float) height * 0.56f;
    const float freezeTop = loudnessBottom + 42.0f, freezeHeight = 26.0f;
    const float reductionTop = freezeTop + freezeHeight + 56.0f, reductionBottom = (float) height - 70.0f;

    g.setColour (kInk);
    g.setFont (plotFont (28.0f));
    g.drawText (title, juce::Rectangle<float> (left, 14, (float) width - left - 20, 34), juce::Justification::centredLeft);
    g.setColour (kMutedInk);
    g.setFont (plotFont (17.0f));
    g.drawText (subtitle, juce::Rectangle<float> (left, 50, (float) width - left - 20, 24), juce::Justification::centredLeft);

    const double timeStep = niceStep (durationSeconds, 12.0, { 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200 });
    // Adds 3 LU of margin around the extremes, snaps outward to multiples of 5 and clamps to -70
    // to 10. With a lowest of -31.2 and a highest of -14, the axis runs from -35 to -10.
    const double loudLow = std::max (-70.0, std::floor ((s.lowest - 3.0) / 5.0) * 5.0);
    const double loudHigh = std::min (10.0, std::ceil ((s.highest + 3.0) / 5.0) * 5.0);
    drawLoudness (g, { { left, loudnessTop, right - left, loudnessBottom - loudnessTop }, durationSeconds, loudLow, loudHigh },
                  s, targetLufs, timeStep, legendX);
    drawFreezeGate (g, { { left, freezeTop, right - left, freezeHeight }, durationSeconds, 0.0, 1.0 }, s.freezeAlpha, legendX);
    // Leaves 1 dB below the deepest reduction, snaps down to a multiple of 3, and keeps the result
    // between -6 and -40. A deepest of -7.5 gives -9; no reduction at all gives -6.
    const double grLow = std::max (-40.0, std::min (-6.0, std::floor ((s.deepest - 1.0) / 3.0) * 3.0));
    const Panel gr { { left, reductionTop, right - left, reductionBottom - reductionTop }, durationSeconds, grLow, 0.0 };
    drawGainReduction (g, gr, s, timeStep, legendX);
    drawTimeAxis (g, gr, reductionBottom, timeStep);
}

bool LoudnessPlot::writePng (juce::OutputStream& stream) const
{
    juce::PNGImageFormat png;
    // Renders at the default 1600 × 1000.
    return png.writeImageToStream (render(), stream);
}
} // namespace tavrin::render
