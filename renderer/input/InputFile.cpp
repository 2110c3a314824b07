#include "input/InputFile.h"

#include "input/AudioFileReader.h"
#include "input/MediaFileReader.h"

namespace tavrin::render
{
namespace
{
// WAV, AIFF and FLAC in mono or stereo, with no stream chosen: more channels are mixed down by
// FFmpeg's reader.
bool readExactly (juce::AudioFormatManager& formats, const juce::File& file, int audioStream)
{
    if (audioStream >= 0 || ! file.hasFileExtension ("wav;aiff;aif;flac"))
        return false;
    std::unique_ptr<juce::AudioFormatReader> probe (formats.createReaderFor (file));
    return probe == nullptr || probe->numChannels <= 2;
}
} // namespace

InputFile openInput (const juce::File& file, int audioStream)
{
    InputFile input;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    if (readExactly (formats, file, audioStream))
    {
        input.source = std::make_unique<AudioFileReader> (formats, file);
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

void probeInput (const juce::File& file, int audioStream)
{
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    if (readExactly (formats, file, audioStream))
        AudioFileReader { formats, file }; // its constructor reads the header only
    else
        MediaFileReader::probe (file, audioStream);
}
} // namespace tavrin::render
