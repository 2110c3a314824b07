#pragma once

#include "RenderError.h"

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
    // How the content gets into the temporary file: through the stream this object opens, or
    // written to getFile() by a writer that opens the path itself (FFmpeg's muxers).
    enum class Opening
    {
        stream,
        byWriter,
    };

    // `whatItIs` names the file in messages: "cannot write the plot to DIR". The audio output
    // has no name: "cannot write to DIR", "cannot replace TARGET".
    PendingFile (const juce::File& target, const juce::String& whatItIs, Opening opening = Opening::stream);

    const juce::File& getTarget() const noexcept { return target; }
    // The temporary file the content goes into.
    juce::File getFile() const { return temp.getFile(); }

    // The stream to write into; stays owned by this object.
    juce::OutputStream& stream();
    // Hands the stream over to a writer that closes it when it is done (the framework's audio
    // file writers).
    std::unique_ptr<juce::FileOutputStream> releaseStream();

    // The error for a temporary file that cannot be created, with the reason where it is known.
    RenderError cannotCreate (const juce::String& reason = {}) const;

    // Puts the temporary file in place of the target. A file completed by a writer that held its
    // stream, or its path, must not be empty.
    void commit();

    // True when `candidate` is a temporary file this class makes for `target` (".NAME_tempXXXX.EXT"):
    // one left behind by a process that was killed before it could remove it.
    static bool isPendingFor (const juce::File& candidate, const juce::File& target);

private:
    juce::File target;
    juce::String what;
    juce::TemporaryFile temp;
    std::unique_ptr<juce::FileOutputStream> out;
};
} // namespace tavrin::render
