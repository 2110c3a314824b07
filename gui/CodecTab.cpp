/*
 * Builds the codec page and keeps its buttons and the two parameters in step in both directions. A
 * click writes a normalised value straight to a parameter. A parameter notification, from any
 * thread, only sets an atomic flag, which the timer on the message thread turns into a full
 * reload. Layout is proportional, with the choices stacked under the painted title and the logo in
 * a bottom band.
 */
#include "CodecTab.h"

#include "../processor/PluginProcessor.h"
#include "OlventColours.h"
#include "OlventFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::String kCodecId { "CODEC" };
const juce::String kMonoBassId { "Mono Bass" };
constexpr int kRadioGroup = 1;

// Nearest integer, halves to the even neighbour.
int nearest (double x)
{
    return (int) std::nearbyint (x);
}
} // namespace

CodecTab::CodecTab (TavrinQ7AudioProcessor& p) : processor (p)
{
    for (int i = 0; i < choiceCount; ++i)
    {
        auto& choice = codecChoices[(size_t) i];
        choice.setButtonText (tavrin::codecChoiceTexts[(size_t) i]);
        choice.setRadioGroupId (kRadioGroup);
        choice.setClickingTogglesState (true);
        addAndMakeVisible (choice);
        // Choice i maps evenly onto 0..1; with four choices, the third (i = 2) writes 2/3.
        choice.onClick = [this, i] { setParameter (kCodecId, (float) i / (float) (choiceCount - 1)); };
    }
    monoBassButton.onClick = [this] { setParameter (kMonoBassId, monoBassButton.getToggleState() ? 1.0f : 0.0f); };
    addAndMakeVisible (monoBassButton);

    auto& state = p.getValueTreeState();
    state.addParameterListener (kCodecId, this);
    state.addParameterListener (kMonoBassId, this);
    // Read once now so the buttons show the current state before the first timer tick.
    reloadTabFromState();
    addAndMakeVisible (logo);

    startTimer (pollIntervalMs);
}

CodecTab::~CodecTab()
{
    auto& state = processor.getValueTreeState();
    state.removeParameterListener (kCodecId, this);
    state.removeParameterListener (kMonoBassId, this);
    stopTimer();
}

void CodecTab::setParameter (const juce::String& parameterID, float normalisedValue)
{
    // Unknown IDs are ignored; listeners, including this tab, hear the change at once.
    if (auto* parameter = processor.getValueTreeState().getParameter (parameterID))
    {
        parameter->setValue (normalisedValue);
        parameter->sendValueChangedMessageToListeners (normalisedValue);
    }
}

void CodecTab::parameterChanged (const juce::String&, float)
{
    reloadPending.exchange (true);
}

void CodecTab::applyPendingReload()
{
    // Testing and clearing in one exchange means a notification that lands during the reload sets
    // the flag again and is picked up on the next tick.
    if (reloadPending.exchange (false))
        reloadTabFromState();
}

void CodecTab::reloadTabFromState()
{
    auto& state = processor.getValueTreeState();
    for (auto& choice : codecChoices)
        choice.setToggleState (false, juce::dontSendNotification);

    // The raw value is truncated to int and clamped, so an out-of-range value still lights an end
    // choice.
    const int k = (int) state.getRawParameterValue (kCodecId)->load();
    codecChoices[(size_t) juce::jlimit (0, choiceCount - 1, k)].setToggleState (true, juce::dontSendNotification);

    const float monoBass = state.getRawParameterValue (kMonoBassId)->load();
    monoBassButton.setToggleState (monoBass != 0.0f, juce::dontSendNotification);
}

void CodecTab::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // Worked at 1000 x 685: bottom band 102, side margin 150, top gap 68 (68.5 rounds to even),
    // button width 690, stack height f 437, row height g 65, title space 97.
    const int bottomH = std::min (H, (int) (0.15 * H));
    const int side = nearest (0.15 * W);
    const int topGap = nearest (0.1 * H);
    const int width = std::max (0, std::max (0, W - 10) - 2 * side);
    const int f = std::max (0, std::max (0, H - bottomH - 10) - 2 * topGap);
    const int g = (int) (0.15 * f);
    const int titleSpace = std::min (f, (int) (1.5 * g));

    // In that example the stack starts at y 170. rest keeps every row inside f, so rows shrink to
    // zero rather than overflow: four 65-pixel rows leave 80, the gap takes 32, and Mono Bass gets
    // 48.
    int y = topGap + titleSpace + 5;
    int rest = f - titleSpace;
    for (auto& choice : codecChoices)
    {
        const int h = std::min (rest, g);
        choice.setBounds (side + 5, y, width, h);
        y += h;
        rest -= h;
    }
    const int gap = std::min (rest, g / 2);
    y += gap;
    rest -= gap;
    monoBassButton.setBounds (side + 5, y, width, std::min (rest, g));

    // The logo fills the bottom band less a 10-pixel margin: 980 x 82 at y 593 in the example.
    logo.setBounds (10, H - bottomH + 10, std::max (0, W - 20), std::max (0, bottomH - 20));
}

void CodecTab::paint (juce::Graphics& g)
{
    const int W = getWidth();
    const int H = getHeight();
    g.fillAll (olventColours::lightBlack);
    g.setColour (olventColours::softblack);
    // A 5-pixel light-black frame is left around the darker panel, and the title box below is
    // capped at 50 pixels tall.
    g.fillRect (5, 5, std::max (0, W - 10), std::max (0, H - 10));
    g.setColour (olventColours::brightGrey);
    g.setFont (robotoFont (18.0f));
    g.drawFittedText (title, 15, 15, std::max (W - 10, 20) - 20, std::min (std::max (H - 10, 20), 70) - 20,
                      juce::Justification::centred, 1);
}
