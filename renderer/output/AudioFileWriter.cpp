/*
 * Picks the lossless output format and sample format, then writes audio through a framework audio
 * writer into a PendingFile. outputFormatFor and chooseSampleFormat run first and feed the
 * AudioFileWriter constructor. The writer takes over the pending file's stream. finish() or
 * commit() destroys the writer, which completes and closes the file before PendingFile renames it
 * over the target.
 */
#include "output/AudioFileWriter.h"

#include "output/LossyFormat.h"
#include "RenderError.h"

namespace tavrin::render
{
namespace
{
bool isWav (const juce::AudioFormat& format)
{
    return dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr;
}
} // namespace

juce::AudioFormat* outputFormatFor (juce::AudioFormatManager& formats, const juce::File& output)
{
    // A lossy extension returns nullptr before the manager is asked, so the caller takes the
    // FFmpeg path instead.
    if (lossyFormatFor (output) != nullptr)
        return nullptr;
    // An unknown extension gives nullptr here, which each dynamic_cast below also turns into
    // nullptr, so it ends in the error.
    auto* format = formats.findFormatForFileExtension (output.getFileExtension());
    const bool writable = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr
                          || dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr
                          || dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr;
    if (! writable)
        throw RenderError { "unsupported output format \"" + output.getFileExtension() + "\": use .wav, .aiff, .flac, "
                            + lossyExtensions() };
    return format;
}

SampleFormat chooseSampleFormat (juce::AudioFormat& format, BitDepth requested, int inputBits,
                                 bool inputFloatingPoint, bool inputLossy)
{
    if (const auto requestedOne = requestedFormat (requested))
    {
        // The check runs before the requested format is returned, so an impossible request fails
        // before any file is opened.
        if (requestedOne->floatingPoint && ! isWav (format))
            throw RenderError { "32-bit float output needs a .wav file: AIFF and FLAC take --bits 16 or 24" };
        return *requestedOne;
    }

    // Lossy input has no meaningful bit depth of its own, so it always gets 24-bit integer.
    if (inputLossy)
        return { 24, false };
    // A float or 32-bit input keeps 32-bit float only in WAV; AIFF and FLAC fall back to 24-bit
    // integer.
    if (inputFloatingPoint || inputBits >= 32)
        return isWav (format) ? SampleFormat { 32, true } : SampleFormat { 24, false };
    // Takes the first depth the format lists at or above the input's: with 16 and 24 listed, a
    // 20-bit input gives 24. A 32 found here is written as float in WAV.
    for (const int bits : format.getPossibleBitDepths())
        if (bits >= inputBits)
            return { bits, bits == 32 && isWav (format) };
    // Reached when the format lists no depth as deep as the input.
    return { 24, false };
}

AudioFileWriter::AudioFileWriter (juce::AudioFormat& format, const juce::File& targetFile, double sampleRate,
                                  int numChannels, SampleFormat sampleFormat, const MediaTags& tags)
    : pending (targetFile, {}) // unnamed: the audio output's messages
{
    juce::StringPairArray metadata;
    // Only WAV gets tags, as RIFF INFO entries; empty tags are left out so no blank entries are
    // written.
    if (isWav (format))
    {
        const std::pair<const char*, const juce::String*> info[] = { { juce::WavAudioFormat::riffInfoTitle, &tags.title },
                                                                     { juce::WavAudioFormat::riffInfoArtist, &tags.artist },
                                                                     { juce::WavAudioFormat::riffInfoProductName, &tags.album },
                                                                     { juce::WavAudioFormat::riffInfoComment2, &tags.comment } };
        for (const auto& [key, value] : info)
            if (value->isNotEmpty())
                metadata.set (key, *value);
    }
    // The stream stays in this unique_ptr until the writer exists, so if no writer comes back the
    // stream is still freed here when the constructor throws.
    auto stream = pending.releaseStream();
    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                          sampleFormat.bitsPerSample, metadata, 0));
    if (writer == nullptr)
        throw RenderError { "cannot write " + format.getFormatName() + " at " + juce::String (sampleRate) + " Hz, "
                            + sampleFormat.describe() };
    stream.release(); // the writer owns the stream now
}

AudioFileWriter::~AudioFileWriter()
{
    writer.reset(); // closes the temporary file before it is deleted
}

void AudioFileWriter::write (const float* const* channels, int numFrames)
{
    // The channel count comes from the writer, so `channels` must hold at least as many pointers
    // as the constructor's numChannels.
    if (! writer->writeFromFloatArrays (channels, (int) writer->getNumChannels(), numFrames))
        throw RenderError { "writing failed: " + pending.getTarget().getFullPathName() };
}

void AudioFileWriter::finish()
{
    writer.reset(); // writes the header and closes the file
}

void AudioFileWriter::commit()
{
    finish();
    // The stream was handed to the writer, so PendingFile holds no stream of its own and accepts
    // the file only if the writer left it non-empty.
    pending.commit();
}
} // namespace tavrin::render
