#pragma once

#include "input/MediaTags.h"
#include "input/StereoSource.h"

#include <memory>

namespace tavrin::render
{
// An input file opened for rendering: WAV, AIFF and FLAC through the framework's readers (exact
// integer samples), everything else, and any file read with --stream, through FFmpeg's.
struct InputFile
{
    std::unique_ptr<StereoSource> source;
    bool lossy = false;
    MediaTags tags;
};

// Throws RenderError with a one-line message when the file cannot be used. `audioStream` as for
// MediaFileReader; -1 leaves the choice of reader to the extension.
InputFile openInput (const juce::File& file, int audioStream);

// Checks the file's headers as openInput() does, with its messages, but decodes nothing: a file
// whose audio is cut or corrupt passes, and openInput() refuses it.
void probeInput (const juce::File& file, int audioStream);
} // namespace tavrin::render
