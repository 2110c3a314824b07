#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The values of the "CODEC" parameter: 0 (off) to 3, one per codec the output is prepared for.
namespace tavrin
{
constexpr int kCodecChoiceCount = 4;

// Each choice in full, as the CODEC page shows it.
inline const std::array<juce::String, kCodecChoiceCount> codecChoiceTexts {
    "Off",
    "AAC @ 128 KBPS (Fraunhofer) / LAME MP3 (V3.9 and higher) @ 128 KBPS",
    "HEAAC / XEAAC(32 to 96KBPS) (Faunhofer) / HD Radio",
    "MP3 128 KBPS (Fraunhofer)"
};

// Each choice in short, as the processing page's codec button shows it.
inline const std::array<juce::String, kCodecChoiceCount> codecChoiceLabels { "CODEC Off", "AAC", "HEAAC", "MP3" };

// The full text of a choice; values outside 0 to 3 are clamped.
inline const juce::String& codecChoiceText (int choice)
{
    return codecChoiceTexts[static_cast<std::size_t> (juce::jlimit (0, kCodecChoiceCount - 1, choice))];
}
} // namespace tavrin
