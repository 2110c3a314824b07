#include "LoudnessTab.h"

#include "../processor/ExternalParameters.h"
#include "../processor/PluginProcessor.h"
#include "OlventColours.h"
#include "PagePanel.h"

#include <algorithm>

namespace
{
const juce::String kTargetId { "LUFS Target" };

// Parameter table indices: "LUFS Target", "LUFS Drive", "True Peak dBFS", "Master Out".
constexpr std::array<int, LoudnessTab::knobCount> kKnobParameters { 8, 9, 12, 13 };
constexpr int kModeParameter = 10;
constexpr int kWindowParameter = 11;

constexpr int kLimiterReading = 4;
constexpr int kLevellerReading = 5;
constexpr int kControlWidth = 117;

float readAtomic (const std::atomic<float>& cell)
{
    return cell.load (std::memory_order_relaxed);
}

// A mode button whose face stays darkGrey in both states: only its word tells the state.
void setUpModeButton (OlventTextButton& button, int parameterIndex)
{
    button.colours[OlventTextButton::faceOn] = olventColours::darkGrey;
    button.setTitle (tavrin::tavParamIDs[(size_t) parameterIndex]);
    button.setDescription (tavrin::tavAccessibilityDescriptions[(size_t) parameterIndex]);
}
} // namespace

LoudnessTab::LoudnessTab (TavrinQ7AudioProcessor& p)
    : processor (p),
      levels (p, tavrin::loudnessTab),
      modeAttachment (p.getValueTreeState(), tavrin::tavParamIDs[(size_t) kModeParameter], modeButton),
      windowAttachment (p.getValueTreeState(), tavrin::tavParamIDs[(size_t) kWindowParameter], windowButton)
{
    auto& state = p.getValueTreeState();
    const auto& readouts = p.getTavrinProcessor().getReadouts();

    setUpModeButton (modeButton, kModeParameter);
    setUpModeButton (windowButton, kWindowParameter);
    resetButton.fitFaceToWords = true;
    resetButton.setTitle ("Reset Loudness Meters");
    resetButton.onClick = [this] {
        for (auto& meter : loudnessMeters)
            meter->resetHeld();
    };

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i] = std::make_unique<LabelledKnob> (state, kKnobParameters[i], false);

    loudnessMeters[0] = std::make_unique<OlventLoudnessMeter> ([&readouts] { return readAtomic (readouts.momentary); }, "Momentary", true);
    loudnessMeters[1] = std::make_unique<OlventLoudnessMeter> ([&readouts] { return readAtomic (readouts.shortTerm); }, "Short Term", true);
    loudnessMeters[2] = std::make_unique<OlventLoudnessMeter> ([&readouts] { return readAtomic (readouts.longTerm); }, "Integrated", false);

    grMeters[0] = std::make_unique<OlventGRMeter> ([&p] { return p.getTavrinProcessor().getGainReductionDb (kLimiterReading); },
                                                   "LIM", " dB", -10.0f);
    grMeters[1] = std::make_unique<OlventGRMeter> ([&p] { return p.getTavrinProcessor().getGainReductionDb (kLevellerReading); },
                                                   "LU G/R", " LU", -10.0f);

    readings[0] = std::make_unique<OlventLUFSReading> ([&readouts] { return readAtomic (readouts.longTerm); }, "INTEGRATED ");
    readings[1] = std::make_unique<OlventLUFSReading> ([&readouts] { return readAtomic (readouts.shortTerm); }, "SHORT TERM ");

    addAndMakeVisible (levels);
    addAndMakeVisible (modeButton);
    addAndMakeVisible (windowButton);
    addAndMakeVisible (resetButton);
    for (auto& knob : knobs)
    {
        addAndMakeVisible (knob->slider);
        addAndMakeVisible (knob->label);
    }
    for (auto& meter : loudnessMeters)
        addAndMakeVisible (*meter);
    for (auto& meter : grMeters)
        addAndMakeVisible (*meter);
    for (auto& reading : readings)
        addAndMakeVisible (*reading);
    addAndMakeVisible (logo);

    state.addParameterListener (kTargetId, this);
    pendingTarget.exchange (state.getRawParameterValue (kTargetId)->load());
    targetPending.exchange (true);
    applyPendingTarget();

    startTimer (pollIntervalMs);
}

LoudnessTab::~LoudnessTab()
{
    processor.getValueTreeState().removeParameterListener (kTargetId, this);
    stopTimer();
}

void LoudnessTab::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != kTargetId)
        return;
    pendingTarget.exchange (newValue);
    targetPending.exchange (true);
}

void LoudnessTab::applyPendingTarget()
{
    bool expected = true;
    if (! targetPending.compare_exchange_strong (expected, false))
        return;
    const float target = pendingTarget.load();
    for (auto& meter : loudnessMeters)
        meter->setTarget (target);
}

void LoudnessTab::resized()
{
    const int W = getWidth();
    const int H = getHeight();

    const int bottomH = std::min (H, (int) (0.25 * H));
    const int upperH = H - bottomH;
    const int d = std::max (0, upperH - 10);
    const int top = std::min (d, 25);
    const int sideW = std::min (W, (int) (0.22 * W));
    levels.setBounds (5, top + 5, std::max (0, sideW - 10), d - top);

    // Three loudness meters across the middle panel, the reset button under the middle one.
    const int midW = std::min (W - sideW, (int) (0.5 * W));
    const int m = std::max (0, midW - 10);
    const int third = (int) (0.333 * m);
    const int w1 = std::min (m, third);
    const int w2 = std::min (m - w1, third);
    const int w3 = std::min (m - w1 - w2, third);
    const int t = std::min (d, (int) (0.75 * d));
    const int meterY = d / 2 - t / 2 - 5;
    const int mh = std::min (t, (int) (0.94 * t));
    loudnessMeters[0]->setBounds (sideW + 5, meterY, w1, mh);
    loudnessMeters[1]->setBounds (sideW + w1 + 5, meterY, w2, mh);
    loudnessMeters[2]->setBounds (sideW + w1 + w2 + 5, meterY, w3, mh);
    resetButton.setBounds (sideW + w1 + 5, top + 356, w2, 55);

    // The final limiter and leveller columns with the two read-outs under them.
    const int r = std::max (0, W - sideW - midW - 10);
    const int q = (int) (0.25 * m);
    const int F = std::min (r, q);
    const int G = std::min (r - F, q);
    const int x0 = sideW + 5 + midW;
    const int limLeft = (int) (0.285 * r + x0) - F / 2;
    const int luLeft = (int) (x0 + 0.714 * r) - G / 2;
    const int gh = std::min (t, (int) (0.9 * t));
    grMeters[0]->setBounds (limLeft + 7, meterY, std::max (0, F - 14), std::max (0, gh));
    grMeters[1]->setBounds (luLeft + 7, meterY, std::max (0, G - 14), std::max (0, gh));
    const int readingW = luLeft + G - limLeft;
    readings[0]->setBounds (limLeft, meterY + gh, readingW, 40);
    readings[1]->setBounds (limLeft, meterY + gh + 40, readingW, 40);

    // Bottom row: the logo, then six slots for four knobs and the two mode buttons.
    const int inner = std::max (0, W - 10);
    const int left = (int) (-4 * q + inner / 2 + 5);
    const int rowH = std::max (0, bottomH - 10);
    logo.setBounds (left + 5, upperH + 2, q, rowH);

    const int slotStart = left + 5 + q;
    int remaining = inner + 5 - slotStart;
    const int slotW = remaining / 6;
    const int rowInner = rowH - 26;
    const int kH = std::min (rowInner, (int) (0.75 * rowInner));
    const int controlY = upperH + 31;

    std::array<int, 6> controlX {};
    int slotX = slotStart;
    for (auto& x : controlX)
    {
        const int w = std::min (remaining, slotW);
        x = slotX + (w - kControlWidth) / 2;
        slotX += w;
        remaining -= w;
    }

    auto placeKnob = [&] (LabelledKnob& knob, int x) {
        knob.slider.setBounds (x, controlY, kControlWidth, kH);
        knob.label.setBounds (x, controlY + kH, kControlWidth, rowInner - kH);
    };
    placeKnob (*knobs[0], controlX[0]);
    placeKnob (*knobs[1], controlX[1]);
    modeButton.setBounds (controlX[2], controlY, kControlWidth, rowInner);
    windowButton.setBounds (controlX[3], controlY, kControlWidth, rowInner);
    placeKnob (*knobs[2], controlX[4]);
    placeKnob (*knobs[3], controlX[5]);
}

void LoudnessTab::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    const int bottomH = std::min (H, (int) (0.25 * H));
    const int sideW = std::min (W, (int) (0.22 * W));
    const int midW = std::min (W - sideW, (int) (0.5 * W));
    const int upperPanelH = H - bottomH - 10;
    constexpr int titleLimit = 30;

    g.fillAll (olventColours::lightBlack);
    drawPagePanel (g, { 5, H - bottomH + 5, W - 10, bottomH - 10 }, "LOUDNESS LEVELER", titleLimit);
    drawPagePanel (g, { 5, 5, sideW - 10, upperPanelH }, "LEVELS", titleLimit);
    drawPagePanel (g, { sideW + 5, 5, midW - 10, upperPanelH }, "ITU-1770 LOUDNESS METERING", titleLimit);
    drawPagePanel (g, { sideW + midW + 5, 5, W - sideW - midW - 10, upperPanelH }, "FINAL", titleLimit);
}
