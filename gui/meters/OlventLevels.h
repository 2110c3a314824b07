#pragma once

#include "../OlventFreezeSlider.h"
#include "../OlventTextButton.h"
#include "../../processor/TabType.h"
#include "OlventLevelsMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TavrinQ7AudioProcessor;

// The levels panel: the two-channel meter, the freeze-threshold marker beside it (shown while
// the meter shows the input) and the Input/Output toggle under it. Which feed the meter shows
// is stored in the state tree per tab.
class OlventLevels : public juce::Component,
                     private juce::Button::Listener
{
public:
    OlventLevels (TavrinQ7AudioProcessor& processor, tavrin::tab_type tabType);
    ~OlventLevels() override;

    // Sets the toggle from the state tree without notifying, and shows or hides the marker.
    void loadButtonState();

    OlventLevelsMeter& getMeter() noexcept { return meter; }
    OlventTextButton& getToggle() noexcept { return ioToggle; }
    OlventFreezeSlider& getFreezeSlider() noexcept { return freezeSlider; }

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void showFreezeSlider (bool showingOutput);

    TavrinQ7AudioProcessor& processor;
    const tavrin::tab_type tabType;
    OlventLevelsMeter meter;
    OlventTextButton ioToggle { "Input", "Output", true };
    OlventFreezeSlider freezeSlider;
    juce::AudioProcessorValueTreeState::SliderAttachment freezeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OlventLevels)
};
