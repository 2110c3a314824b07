#pragma once

#include <juce_core/juce_core.h>

namespace tavrin
{
// The file operations the preset manager needs when it imports a preset file into the preset
// folder: an existence test, removal of a stale target and a copy.
struct PresetFileStore
{
    static bool exists (const juce::File& file);

    // True when the file is gone afterwards (a missing file counts as removed).
    static bool remove (const juce::File& file);

    // True when the copy exists afterwards.
    static bool copy (const juce::File& source, const juce::File& target);
};
} // namespace tavrin
