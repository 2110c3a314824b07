/*
 * Wraps juce::File for preset import. Removal refuses directories, and a copy counts as done only
 * if the target exists afterwards.
 */
#include "PresetFileStore.h"

namespace tavrin
{
bool PresetFileStore::exists (const juce::File& file)
{
    return file.existsAsFile();
}

bool PresetFileStore::remove (const juce::File& file)
{
    return ! file.isDirectory() && file.deleteFile();
}

bool PresetFileStore::copy (const juce::File& source, const juce::File& target)
{
    return source.copyFileTo (target) && target.existsAsFile();
}
} // namespace tavrin
