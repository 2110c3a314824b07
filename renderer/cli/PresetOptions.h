#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

class TavrinQ7AudioProcessor;

namespace tavrin::render
{
struct RenderOptions;

// Options that set up the session before rendering: a saved state, a preset, and where to
// save or show the result.
struct PresetOptions
{
    juce::String presetName;    // --preset NAME: factory, else user preset
    juce::String presetFile;    // --preset-file FILE
    juce::String stateFile;     // --state FILE: a saved session state blob
    juce::String saveStateFile; // --save-state FILE
    bool listPresets = false;   // --list-presets
    bool printState = false;    // --print-state

    bool changesSession() const { return presetName.isNotEmpty() || presetFile.isNotEmpty() || stateFile.isNotEmpty(); }
};

// Restores --state, loads the preset, then applies the --set values, in that order. Returns an
// empty string on success, otherwise a one-line error.
juce::String applySessionOptions (TavrinQ7AudioProcessor& processor, const PresetOptions& options,
                                  const std::vector<std::pair<juce::String, float>>& parameterValues);

// The session state a render starts from, after applySessionOptions; also written to
// --save-state when given. Returns an empty string on success, otherwise a one-line error.
juce::String buildSessionState (const RenderOptions& options, juce::MemoryBlock& state);

// The session state that the preset and state options ask for (also written to --save-state),
// or nothing when they ask for none. Throws RenderError.
std::optional<juce::MemoryBlock> sessionStateFor (const RenderOptions& options);

// True for a command that needs no audio: --list-presets, --print-state, or --save-state
// without input and output paths.
bool isSessionCommand (const RenderOptions& options);
int runSessionCommand (const RenderOptions& options);
} // namespace tavrin::render
