#pragma once

#include <juce_core/juce_core.h>

// Properties of the state tree that the host never sees.
namespace IDs
{
#define TAVRIN_DECLARE_ID(name) inline const juce::Identifier name { #name };
// Root tag of the session state and of preset files; saved sessions and presets carry it, so it
// stays as it is.
TAVRIN_DECLARE_ID (TAVRINQ9s_PRESET)
TAVRIN_DECLARE_ID (version)
TAVRIN_DECLARE_ID (currentPreset)
TAVRIN_DECLARE_ID (currentPresetDirectory)
TAVRIN_DECLARE_ID (isDefaultPreset)
TAVRIN_DECLARE_ID (sizeRatio)
TAVRIN_DECLARE_ID (selectedTab)
TAVRIN_DECLARE_ID (bypassToggle)
TAVRIN_DECLARE_ID (levelsToggleA)
TAVRIN_DECLARE_ID (levelsToggleB)
#undef TAVRIN_DECLARE_ID
} // namespace IDs
