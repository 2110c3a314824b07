/*
 * Builds the levels panel from processor getters: the meter reads both channels' peak and RMS
 * levels, and the freeze slider reads the freeze gate state and is bound to the "Freeze Gate
 * Threshold" parameter. The toggle starts from the state tree; a click tells the processor which
 * feed this tab shows and hides the slider when Output is chosen.
 */
#include "OlventLevels.h"

#include "../../processor/PluginProcessor.h"
#include "../../processor/StateIDs.h"
#include "../OlventColours.h"

#include <algorithm>

namespace
{
constexpr int kMeterWidth = 70;
constexpr int kMeterHeight = 346;
constexpr int kTopMargin = 7;
constexpr int kSliderWidth = 18;

OlventLevelsMeter::Getters levelGetters (TavrinQ7AudioProcessor& p)
{
    // Each getter holds the processor by reference, so the processor must outlive the meter.
    return { [&p] { return p.getPeakLevel (0); }, [&p] { return p.getPeakLevel (1); },
             [&p] { return p.getRmsLevel (0); }, [&p] { return p.getRmsLevel (1); } };
}
} // namespace

OlventLevels::OlventLevels (TavrinQ7AudioProcessor& p, tavrin::tab_type type)
    : processor (p),
      tabType (type),
      meter (levelGetters (p)),
      freezeSlider ([&p] { return (int) p.getTavrinProcessor().freezeGateState.load (std::memory_order_relaxed); }),
      freezeAttachment (p.getValueTreeState(), "Freeze Gate Threshold", freezeSlider)
{
    ioToggle.fitFaceToWords = true;
    ioToggle.colours[OlventTextButton::faceOn] = olventColours::darkGrey;
    ioToggle.setTitle ("Input Output Meter Toggle");
    ioToggle.addListener (this);

    addAndMakeVisible (meter);
    addAndMakeVisible (ioToggle);
    // Added hidden; loadButtonState then decides whether it shows.
    addChildComponent (freezeSlider);
    loadButtonState();
}

OlventLevels::~OlventLevels()
{
    ioToggle.removeListener (this);
}

void OlventLevels::buttonClicked (juce::Button*)
{
    const bool showOutput = ioToggle.getToggleState();
    processor.toggleLevelsMeter (showOutput, tabType);
    showFreezeSlider (showOutput);
}

void OlventLevels::loadButtonState()
{
    // The processing tab keeps its choice under levelsToggleA, every other tab under
    // levelsToggleB; a missing property means the input.
    const auto& id = tabType == tavrin::processingTab ? IDs::levelsToggleA : IDs::levelsToggleB;
    const bool showOutput = processor.getValueTreeState().state.getProperty (id, false);
    ioToggle.setToggleState (showOutput, juce::dontSendNotification);
    showFreezeSlider (showOutput);
}

void OlventLevels::showFreezeSlider (bool showingOutput)
{
    freezeSlider.setVisible (! showingOutput);
    resized();
}

void OlventLevels::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Meter width lies halfway between 70 px and the full width: w 110 gives 90, leaving meterX 20
    // and an 18 px slider at x 2.
    const int meterW = std::min (w, (int) ((float) (w - kMeterWidth) * 0.5f + (float) kMeterWidth));
    const int meterX = w - meterW;
    const int contentH = std::max (0, h - kTopMargin);
    const int meterH = std::min (contentH, kMeterHeight);
    meter.setBounds (meterX, kTopMargin, meterW, meterH);
    const int s = std::min (meterX, kSliderWidth);
    freezeSlider.setBounds (meterX - s, kTopMargin, s, meterH);
    // The toggle fills the rows under the meter: h 400 gives contentH 393, meterH 346, toggle at y
    // 353 and 47 px tall.
    ioToggle.setBounds (0, meterH + kTopMargin, w, contentH - meterH);
}
