/*
 * Builds the processing page. A levels panel sits on the left. A dynamics panel holds four band
 * gain-reduction meters, a limiter meter, and freeze and pause lamps. A loudness panel holds a
 * three-value multi-meter. A bottom adjustments row holds the logo, five knobs, and codec and
 * detail buttons. Meters and lamps pull their values through lambdas that read the processor's
 * atomics. Changes to the target and gate-to-zero parameters are parked in atomics by
 * parameterChanged and applied by applyPendingChanges. resized and paint derive the same panel
 * split from fixed fractions of the tab's size.
 */
#include "ProcessingTab.h"

#include "../processor/CodecChoices.h"
#include "../processor/PluginProcessor.h"
#include "OlventColours.h"
#include "PagePanel.h"

#include <algorithm>

namespace
{
// These IDs must match the parameter IDs in the value-tree state; both the listener registration
// and the removal use them.
const juce::String kTargetId { "LUFS Target" };
const juce::String kGateToZeroId { "Gate to Zero" };
const juce::String kCodecId { "CODEC" };

// Parameter table indices of the knobs, left to right.
constexpr std::array<int, ProcessingTab::knobCount> kKnobParameters { 0, 1, 2, 8, 12 };

// Holds each meter's caption and the bottom of its dB range.
struct GRMeterSetup
{
    const char* title;
    float rangeFloorDb;
};
// There are five entries: four bands with a -40 dB floor, then the limiter with -10 dB. The array
// holds bandMeterCount + 1 entries, so the limiter is the last one.
constexpr std::array<GRMeterSetup, ProcessingTab::bandMeterCount + 1> kGRMeters { {
    { "LOW", -40.0f }, { "MID", -40.0f }, { "PRES", -40.0f }, { "HIGH", -40.0f }, { "LIM", -10.0f } } };
constexpr int kLimiterMeter = ProcessingTab::bandMeterCount;

float readAtomic (const std::atomic<float>& cell)
{
    // Relaxed ordering is enough here because each read stands alone and does not order any other
    // data.
    return cell.load (std::memory_order_relaxed);
}

} // namespace

ProcessingTab::ProcessingTab (TavrinQ7AudioProcessor& p)
    : processor (p),
      levels (p, tavrin::processingTab),
      detailAttachment (p.getValueTreeState(), "Detail", detailButton),
      multiMeter ([&p] { return readAtomic (p.getTavrinProcessor().getReadouts().longTerm); },
                  [&p] { return readAtomic (p.getTavrinProcessor().getReadouts().shortTerm); },
                  [&p] { return readAtomic (p.getTavrinProcessor().getReadouts().momentary); },
                  "LUFS"),
      codecButton (p.getValueTreeState().getParameter (kCodecId)),
      freezeLamp ([&p] { return (int) p.getTavrinProcessor().freezeGateState.load (std::memory_order_relaxed); },
                  "FREEZE", labelRight, olventColours::blue),
      pauseLamp ([&p] { return (int) p.getTavrinProcessor().getReadouts().secondFlag.load (std::memory_order_relaxed); },
                 "PAUSE", labelLeft, olventColours::yellow)
{
    auto& state = p.getValueTreeState();
    codecButton.setLabels (juce::StringArray (tavrin::codecChoiceLabels.data(), (int) tavrin::codecChoiceLabels.size()));

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i] = std::make_unique<LabelledKnob> (state, kKnobParameters[i], true);
    for (size_t i = 0; i < grMeters.size(); ++i)
    {
        const int k = (int) i;
        // k is captured by value, so each meter reads its own band index after the loop has moved
        // on.
        grMeters[i] = std::make_unique<OlventGRMeter> ([&p, k] { return p.getTavrinProcessor().getGainReductionDb (k); },
                                                       kGRMeters[i].title, " dB", kGRMeters[i].rangeFloorDb);
    }

    // The window opens round the current target.
    pendingTarget.store (state.getRawParameterValue (kTargetId)->load());
    multiMeter.setTarget (pendingTarget.load());
    // Parameter listeners can be called on whichever thread changes the parameter, so
    // parameterChanged only writes atomics and leaves the component updates to
    // applyPendingChanges.
    state.addParameterListener (kTargetId, this);
    state.addParameterListener (kGateToZeroId, this);

    addAndMakeVisible (levels);
    addAndMakeVisible (detailButton);
    addAndMakeVisible (multiMeter);
    addAndMakeVisible (codecButton);
    addAndMakeVisible (freezeLamp);
    addAndMakeVisible (pauseLamp);
    addAndMakeVisible (logo);
    for (auto& knob : knobs)
    {
        addAndMakeVisible (knob->slider);
        addAndMakeVisible (knob->label);
    }
    for (auto& meter : grMeters)
        addAndMakeVisible (*meter);

    startTimer (pollIntervalMs);
}

ProcessingTab::~ProcessingTab()
{
    auto& state = processor.getValueTreeState();
    // The listeners are removed here so that a later parameter change cannot call into a destroyed
    // tab.
    state.removeParameterListener (kTargetId, this);
    state.removeParameterListener (kGateToZeroId, this);
    stopTimer();
}

void ProcessingTab::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == kTargetId)
    {
        // The value is stored before the flag is raised, so whoever sees the flag finds the new
        // target already in place.
        pendingTarget.exchange (newValue);
        targetPending.exchange (true);
    }
    else if (parameterID == kGateToZeroId)
    {
        scaleUpdatePending.exchange (true);
    }
}

void ProcessingTab::applyPendingChanges()
{
    // exchange(false) reads and clears the flag in one step, so a change that arrives in between
    // raises it again rather than being lost.
    if (targetPending.exchange (false))
        multiMeter.setTarget (pendingTarget.load());

    if (scaleUpdatePending.exchange (false))
        for (int i = 0; i < bandMeterCount; ++i)
        {
            // Only the band meters are reset to a -40 to 0 dB scale; the limiter meter keeps its
            // own range.
            grMeters[(size_t) i]->setScale (-40.0f, 0.0f);
            grMeters[(size_t) i]->repaint();
        }
}

void ProcessingTab::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    // For a 1000×700 tab: bottomH 210, upperH 490, d 480 and top 25, with side and right columns
    // of 220 each. The levels panel is then placed at (5, 30), 210 by 455.
    const int bottomH = std::min (H, (int) (0.3 * H));
    const int upperH = H - bottomH;
    const int d = std::max (0, upperH - 10);
    const int top = std::min (d, 25);
    const int sideW = std::min (W, (int) (0.22 * W));
    levels.setBounds (5, top + 5, std::max (0, sideW - 10), d - top);

    const int rightW = std::min (W - sideW, (int) (0.22 * W));
    const int midW = std::max (0, W - sideW - rightW - 10);

    // Lamps along the bottom of the middle panel.
    const int l = std::min (midW, (int) (0.5 * midW));
    // For the same tab, midW is 550, so l is 275, m 220, r 456, t 45.6 and v 68. Both lamps are
    // then 220 px wide at y 395, with pause at x 270 and freeze at x 510.
    const int m = (int) (0.4 * midW);
    const int r = std::min (d, (int) (0.95 * d));
    const double t = 0.1 * r;
    const int v = std::min (r, (int) (1.5 * t));
    const int lampY = (d / 2 - r / 2 - 5) + (r - v);
    pauseLamp.setBounds (sideW + l - std::min (l, m) - 5, lampY, std::min (l, m), v);
    freezeLamp.setBounds (sideW + l + 15, lampY, std::min (midW - l, m), v);

    // Band meters, then the limiter meter in the remaining column.
    const int C = std::min (midW, (int) (0.14 * W));
    // The middle width, less the limiter column C, is dealt out in at most quarter-width shares E.
    // At 1000 px wide, C is 140 and all four band widths are 102, each drawn 14 px narrower.
    int D = midW - C;
    const int E = (int) (0.25 * D);
    const int F = std::min (D, E);
    const int G = std::min (D - F, E);
    D -= F + G;
    const int H3 = std::min (D, E);
    const int H4 = std::min (D - H3, E);
    // At 1000×700 the band meters start at y 52 and are 343 px high, capped at 0.8 r.
    const int bandY = d / 2 - r / 2 - 5 + std::min (r - v, (int) t);
    const int bandH = std::max (0, std::min (r - v - std::min (r - v, (int) t), (int) (0.8 * r)));
    const std::array<int, bandMeterCount> bandX { sideW + 12, sideW + F + 12, sideW + F + G + 12, sideW + F + G + H3 + 12 };
    const std::array<int, bandMeterCount> bandW { F, G, H3, H4 };
    for (size_t i = 0; i < bandX.size(); ++i)
        grMeters[i]->setBounds (bandX[i], bandY, std::max (0, bandW[i] - 14), bandH);

    const int N = std::min (C, (int) (0.25 * midW));
    const int O = std::min (d, (int) (0.75 * d));
    // The limiter meter is centred in the last C-wide column; at 1000×700 it lands at (644, 55),
    // 123 by 360.
    grMeters[kLimiterMeter]->setBounds ((int) (0.5 * C + sideW + midW - C + 5) - N / 2 + 7, d / 2 - O / 2 - 5,
                                        std::max (0, N - 14), std::max (0, std::min (O, (int) (0.8 * r))));

    // The multi-meter's height drops to zero when the usable height is under 10 px.
    multiMeter.setBounds (W - rightW + 5, top + 14, std::max (0, rightW - 10), d - top < 10 ? 0 : d - top - 9);

    // Bottom row: logo, five knobs, the codec and detail buttons.
    const double P = 1.12 * E;
    // The row is centred on 7 × P, about 1.12 band widths each; at 1000 px wide P is 114.24, left
    // 43 and right 847.
    const int left = (int) (-4.0 * P + (std::max (0, W - 10) / 2 + 5));
    const int logoW = (int) P;
    const int R = std::max (0, bottomH - 10);
    logo.setBounds (left + 5, upperH + 2, logoW, R);

    const int right = left + (int) (7.0 * P + 5.0);
    const int x = left + logoW + 5;
    const int span = right - x - 30;
    // The five knobs share the span between the logo and the buttons; at 1000×700 each is 131 px
    // wide, 127 high, with a 43-pixel label below.
    const int slot = span / 5;
    const int knobH = std::min (R - 30, (int) (0.75 * (R - 30)));
    const int labelH = R - 30 - knobH;
    int knobX = x + 15;
    int remaining = span;
    // min() with the width still left keeps the last knob from running past the span when the
    // slots round unevenly.
    for (auto& knob : knobs)
    {
        const int w = std::min (remaining, slot);
        knob->slider.setBounds (knobX, upperH + 35, w, knobH);
        knob->label.setBounds (knobX, upperH + knobH + 35, w, labelH);
        knobX += w;
        remaining -= w;
    }

    const int buttonW = std::max (0, logoW - 24);
    const int h = std::min (R - 30, (int) (0.5 * (R - 30)));
    // At 1000×700 the codec and detail buttons are both 90 by 61, at y 517 and y 602.
    codecButton.setBounds (right + 12, upperH + 27, buttonW, std::max (0, h - 24));
    detailButton.setBounds (right + 12, upperH + h + 27, buttonW, std::max (0, std::min (R - 30 - h, (int) (0.5 * (R - 30))) - 24));
}

void ProcessingTab::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const int bottomH = std::min (H, (int) (0.3 * H));
    const int sideW = std::min (W, (int) (0.22 * W));
    const int rightW = std::min (W - sideW, (int) (0.22 * W));
    const int upperPanelH = H - bottomH - 10;
    // drawPagePanel subtracts 20 from this limit, so every panel title box is 9 px high.
    constexpr int titleLimit = 29;

    g.fillAll (olventColours::lightBlack);
    // These rectangles must stay in step with the fractions used in resized, or the components
    // will sit off their panels.
    drawPagePanel (g, { 5, 5, sideW - 10, upperPanelH }, "LEVELS", titleLimit);
    drawPagePanel (g, { sideW + 5, 5, std::max (0, W - sideW - rightW - 10), upperPanelH }, "DYNAMICS METERING", titleLimit);
    drawPagePanel (g, { W - rightW + 5, 5, rightW - 10, upperPanelH }, "LOUDNESS", titleLimit);
    drawPagePanel (g, { 5, H - bottomH + 5, W - 10, bottomH - 10 }, "ADJUSTMENTS", titleLimit);
}
