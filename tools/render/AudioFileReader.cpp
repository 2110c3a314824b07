/*
 * Opens a WAV, AIFF, FLAC or Ogg Vorbis file through a JUCE format manager and streams it out as
 * stereo float frames. The constructor rejects anything it cannot read before any audio is
 * requested: a missing file, a folder, an unknown extension, an unreadable file, more than two
 * channels, an implausible sample rate or an unknown length. read() then walks forward from a
 * running position until the file's length is used up.
 */
#include "AudioFileReader.h"

#include "RenderError.h"

namespace tavrin::render
{
void registerAudioFormats (juce::AudioFormatManager& formats)
{
    // WAV is registered as the manager's default format; the other three are added as non-default.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

AudioFileReader::AudioFileReader (juce::AudioFormatManager& formats, const juce::File& f) : file (f)
{
    if (! file.exists())
        throw RenderError { "input file not found: " + file.getFullPathName() };
    if (file.isDirectory())
        throw RenderError { "input is a folder, not an audio file: " + file.getFullPathName() };
    if (formats.findFormatForFileExtension (file.getFileExtension()) == nullptr)
        throw RenderError { "unsupported input format \"" + file.getFileExtension()
                            + "\": use WAV, AIFF, FLAC or Ogg Vorbis" };

    reader.reset (formats.createReaderFor (file));
    if (reader == nullptr)
        throw RenderError { "cannot read " + file.getFullPathName() + ": not a valid WAV, AIFF, FLAC or Ogg Vorbis file" };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RenderError { "unsupported channel count " + juce::String (reader->numChannels) + " in "
                            + file.getFileName() + ": use a mono or stereo file" };
    // Written as a negated range test so that a NaN sample rate also fails.
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        throw RenderError { "invalid sample rate " + juce::String (reader->sampleRate) + " in " + file.getFullPathName() };
    if (reader->lengthInSamples < 0)
        throw RenderError { "cannot read " + file.getFullPathName() + ": unknown length" };
}

bool AudioFileReader::isLossy() const
{
    // Only Ogg Vorbis among the registered formats is lossy, so a name match decides it.
    return reader->getFormatName().containsIgnoreCase ("ogg");
}

int AudioFileReader::read (float* left, float* right, int maxFrames)
{
    // Clamps the request to the frames left, so at the end of the file this gives 0 and the call
    // returns 0.
    const int n = (int) std::min<juce::int64> (maxFrames, reader->lengthInSamples - position);
    if (n <= 0)
        return 0;
    // Only the first numChannels pointers are passed to the reader, so a mono file fills only
    // left.
    float* const channels[] = { left, right };
    if (! reader->read (channels, (int) reader->numChannels, position, n))
        throw RenderError { "cannot read the audio data of " + file.getFullPathName() };
    // A mono file is duplicated into the right channel, so callers always receive two filled
    // channels.
    if (reader->numChannels == 1)
        juce::FloatVectorOperations::copy (right, left, n);
    position += n;
    return n;
}
} // namespace tavrin::render
