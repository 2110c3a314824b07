#pragma once

#include "deliver/DeliveryChoice.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::deliver
{
// The delivery choice as controls: standard (or target and ceiling), preset, output folder,
// format and bitrate.
class SettingsBar : public juce::Component
{
public:
    static constexpr int barHeight = 84;

    SettingsBar();

    void setChoice (const DeliveryChoice& choice);
    DeliveryChoice getChoice() const;

    // Called when the user changed a setting.
    std::function<void()> onChange;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void fillPresets();
    void updateEnablement();
    void chooseFolder();
    void changed();

    juce::ComboBox standardBox, presetBox, formatBox, bitrateBox;
    juce::Slider targetSlider, ceilingSlider;
    juce::TextButton folderButton { juce::String::fromUTF8 ("Output folder\xe2\x80\xa6") };
    juce::Label folderLabel;
    juce::File folder;
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace tavrin::deliver
