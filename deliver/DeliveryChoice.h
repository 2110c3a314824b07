#pragma once

#include "cli/RenderOptions.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tavrin::deliver
{
// What the window delivers to: a standard (or target and ceiling), a preset, and where and as what
// the outputs are written.
struct DeliveryChoice
{
    juce::String standard = "podcast"; // a standard's name; empty: targetLufs and ceilingDbtp
    double targetLufs = -16.0;
    double ceilingDbtp = -1.0;
    juce::String preset;               // factory or user preset; empty: the processor's defaults
    juce::File outputFolder;
    juce::String format = "wav";       // one of outputFormats()
    int bitrateKbps = 128;             // lossy formats only

    bool isLossy() const;
};

// The output formats the window offers, as extensions: "wav", "flac", "mp3", "m4a", "opus".
const juce::StringArray& outputFormats();
// The bitrates offered for lossy formats, in kbps.
const juce::Array<int>& bitrates();

// Where an input's output goes: the output folder, under the input's name with the format's extension.
juce::File outputFor (const juce::File& input, const DeliveryChoice& choice);

// The renderer's options for the choice (quiet: the window shows the progress).
render::RenderOptions optionsFor (const DeliveryChoice& choice);

// The choice, remembered between runs in the framework's properties file.
class SettingsStore
{
public:
    // The user's settings file (~/.config/tavrinq7s-deliver/settings.xml on Linux).
    static juce::File defaultFile();

    explicit SettingsStore (const juce::File& file = defaultFile());

    // The saved choice; values out of range or unknown fall back to the defaults.
    DeliveryChoice load() const;
    void save (const DeliveryChoice& choice);

private:
    std::unique_ptr<juce::PropertiesFile> properties;
};
} // namespace tavrin::deliver
