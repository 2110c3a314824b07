#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tavrin::render
{
// A file written in full before it appears: the content goes into a hidden temporary file beside
// the target, and commit() renames it over the target. Destroyed without commit(), it removes
// the temporary file and leaves the target as it was.
class PendingFile
{
public:
    PendingFile (const juce::File& target, const juce::String& whatItIs);

    const juce::File& getTarget() const noexcept { return target; }

    // The stream to write into; stays owned by this object.
    juce::OutputStream& stream();

    void commit();

private:
    juce::File target;
    juce::String what;
    juce::TemporaryFile temp;
    std::unique_ptr<juce::FileOutputStream> out;
};
} // namespace tavrin::render
