#pragma once

#include "cli/RenderOptions.h"

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// Every output a batch delivers gets a small JSON file beside it, NAME.EXT.tavrinq7s.json:
// what it was made from (the input's size, modification time and a content hash of its start,
// middle and end), the settings, the renderer's version, and the render's report. --skip-done
// trusts an output only when all of these still match; --summarize reads the reports back.
juce::File sidecarFor (const juce::File& output);
inline constexpr const char* kSidecarSuffix = ".tavrinq7s.json";

juce::String rendererVersion();

// A hash of the file's size and of 1 MiB at its start, middle and end: a changed file is caught
// without reading all of it.
juce::String contentHashOf (const juce::File& file);

// What decides the output besides the input: the delivery and processing options, the session
// state (as a hash) and the output's format.
juce::var settingsOf (const RenderOptions& options, const juce::MemoryBlock* session, const juce::File& output);

// The sidecar of a delivered output, with its report; or of a failed one, with its error.
juce::var deliveredSidecar (const juce::File& input, const juce::File& output, const juce::var& settings, const juce::var& report);
juce::var failedSidecar (const juce::File& input, const juce::File& output, const juce::var& settings, const juce::String& error);

// The sidecar's JSON, or a void var when it is missing or unreadable.
juce::var readSidecar (const juce::File& sidecar);

// The output's sidecar when the output exists as the sidecar recorded it, and the input, the
// settings and the renderer's version are the same; else a void var.
juce::var matchingSidecar (const juce::File& input, const juce::File& output, const juce::var& settings);
} // namespace tavrin::render
