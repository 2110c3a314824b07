#include "input/AudioFileReader.h"

#include "RenderError.h"

namespace tavrin::render
{
namespace
{
// Most frames a file of this size can hold. A header that claims more (a truncated or damaged
// file) would otherwise be read as silence up to its claim, gigabytes from a few bytes. WAV and
// AIFF store every frame; FLAC needs more than 8 bytes for a block of 65536 constant frames.
juce::int64 framesTheFileCanHold (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    if (reader.getFormatName().containsIgnoreCase ("flac"))
        return fileBytes * (65536 / 8);
    const auto bytesPerFrame = std::max<juce::int64> (1, (juce::int64) reader.numChannels * reader.bitsPerSample / 8);
    return fileBytes / bytesPerFrame;
}
} // namespace

void registerAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
}

AudioFileReader::AudioFileReader (juce::AudioFormatManager& formats, const juce::File& f) : file (f)
{
    if (! file.exists())
        throw RenderError { "input file not found: " + file.getFullPathName() };
    if (file.isDirectory())
        throw RenderError { "input is a folder, not an audio file: " + file.getFullPathName() };
    reader.reset (formats.createReaderFor (file));
    if (reader == nullptr)
        throw RenderError { "cannot read " + file.getFullPathName() + ": not a valid WAV, AIFF or FLAC file" };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RenderError { "unsupported channel count " + juce::String (reader->numChannels) + " in "
                            + file.getFileName() + ": use a mono or stereo file" };
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        throw RenderError { "invalid sample rate " + juce::String (reader->sampleRate) + " in " + file.getFullPathName() };
    if (reader->lengthInSamples < 0)
        throw RenderError { "cannot read " + file.getFullPathName() + ": unknown length" };
    lengthInFrames = std::min (reader->lengthInSamples, framesTheFileCanHold (*reader, file.getSize()));
}

int AudioFileReader::read (float* left, float* right, int maxFrames)
{
    const int n = (int) std::min<juce::int64> (maxFrames, lengthInFrames - position);
    if (n <= 0)
        return 0;
    float* const channels[] = { left, right };
    if (! reader->read (channels, (int) reader->numChannels, position, n))
        throw RenderError { "cannot read the audio data of " + file.getFullPathName() };
    if (reader->numChannels == 1)
        juce::FloatVectorOperations::copy (right, left, n);
    position += n;
    return n;
}
} // namespace tavrin::render
