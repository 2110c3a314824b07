#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// The file a render writes, pending beside its target until commit() puts it in place. Destroyed
// without commit(), it leaves nothing behind and the target untouched.
class OutputFile
{
public:
    virtual ~OutputFile() = default;

    virtual void write (const float* const* channels, int numFrames) = 0;
    // Completes the pending file, so that it can be read back before it is committed.
    virtual void finish() = 0;
    virtual juce::File getPendingFile() const = 0;
    // Finishes when needed, then replaces the target with the pending file.
    virtual void commit() = 0;
};
} // namespace tavrin::render
