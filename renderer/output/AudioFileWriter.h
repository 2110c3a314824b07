#pragma once

#include "input/MediaTags.h"
#include "output/OutputFile.h"
#include "output/PendingFile.h"
#include "output/SampleFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tavrin::render
{
// The writable format for the output's extension (.wav, .aiff/.aif, .flac), or nullptr for a lossy
// one (see LossyFormat.h); throws RenderError for anything else.
juce::AudioFormat* outputFormatFor (juce::AudioFormatManager& formats, const juce::File& output);

// The sample format to write: the requested one, or the input's where the format allows it (an
// input the format cannot hold, and lossy input, give 24 bits). Throws RenderError when the
// requested format cannot hold it (32-bit float is WAV only).
SampleFormat chooseSampleFormat (juce::AudioFormat& format, BitDepth requested, int inputBits,
                                 bool inputFloatingPoint, bool inputLossy);

// Writes WAV, AIFF or FLAC into a hidden temporary file beside the target. WAV carries the tags.
class AudioFileWriter : public OutputFile
{
public:
    AudioFileWriter (juce::AudioFormat& format, const juce::File& target, double sampleRate, int numChannels,
                     SampleFormat sampleFormat, const MediaTags& tags = {});
    ~AudioFileWriter() override;

    void write (const float* const* channels, int numFrames) override;
    void finish() override;
    juce::File getPendingFile() const override { return pending.getFile(); }
    void commit() override;

private:
    PendingFile pending;
    std::unique_ptr<juce::AudioFormatWriter> writer; // owns the pending file's stream
};
} // namespace tavrin::render
