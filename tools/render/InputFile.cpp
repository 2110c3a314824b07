/*
 * Opens an input file for rendering and picks its reader. With no audio stream chosen, WAV, AIFF
 * and FLAC files go through the JUCE-based AudioFileReader. Every other file, including Ogg, and
 * any file with a chosen stream, goes through MediaFileReader. Both paths record whether the
 * source is lossy and read the file's media tags.
 */
#include "InputFile.h"

#include "AudioFileReader.h"
#include "MediaFileReader.h"
#include "RenderError.h"

namespace tavrin::render
{
namespace
{
bool readExactly (const juce::File& file)
{
    // Ogg is missing from this list, so Ogg input takes the media reader.
    return file.hasFileExtension ("wav;aiff;aif;flac");
}
} // namespace

InputFile openInput (const juce::File& file, int audioStream)
{
    if (! file.exists())
        throw RenderError { "input file not found: " + file.getFullPathName() };
    if (file.isDirectory())
        throw RenderError { "input is a folder, not an audio file: " + file.getFullPathName() };

    InputFile input;
    // A non-negative audioStream always selects the media reader, even for a WAV, AIFF or FLAC
    // file.
    if (audioStream < 0 && readExactly (file))
    {
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        auto reader = std::make_unique<AudioFileReader> (formats, file);
        input.lossy = reader->isLossy();
        input.source = std::move (reader);
    }
    else
    {
        auto reader = std::make_unique<MediaFileReader> (file, audioStream);
        input.lossy = reader->isLossy();
        input.source = std::move (reader);
    }
    input.tags = readMediaTags (file);
    return input;
}
} // namespace tavrin::render
