#pragma once

#include "cli/RenderOptions.h"

#include <utility>
#include <vector>

namespace tavrin::render
{
// One delivery of a batch: a manifest row, or an input given after -o DIR.
struct BatchRow
{
    int line = 0; // the manifest's line, from 1; 0 for an input from the command line
    juce::File input, output;
    std::vector<std::pair<juce::String, juce::String>> overrides; // column, cell: options for this row only
    juce::String error;                                            // a row that cannot be rendered, and why

    // "manifest line 7: " before a message about this row, nothing for a command-line input.
    juce::String where() const;
};

// The optional columns: the options a row may set for itself.
juce::StringArray manifestOptionColumns();

// Reads a manifest: tab-separated, a header line naming the columns, then one row per delivery.
// Relative paths are relative to `folder`. A bad row keeps its line number and an error; a bad
// header throws RenderError.
std::vector<BatchRow> parseManifest (const juce::String& text, const juce::File& folder);
std::vector<BatchRow> readManifest (const juce::File& manifest);

// The rows of `-o DIR INPUT...`: each input into the folder, as `format` ("wav", "mp3"...) or,
// when empty, under its own name (other inputs than WAV, AIFF and FLAC as .wav).
std::vector<BatchRow> rowsForInputs (const juce::StringArray& inputs, const juce::File& folder, const juce::String& format);

// The row's options: the command line's with the row's cells applied. False, with `error`, for a
// bad cell.
bool applyOverrides (RenderOptions& options, const BatchRow& row, juce::String& error);

} // namespace tavrin::render
