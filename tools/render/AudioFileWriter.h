#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tavrin::render
{
enum class BitDepth
{
    sameAsInput,
    int16,
    int24,
    float32
};

// The output's sample format: bits per sample and whether they are floating point.
struct SampleFormat
{
    int bitsPerSample = 24;
    bool floatingPoint = false;

    juce::String describe() const { return juce::String (bitsPerSample) + (floatingPoint ? "-bit float" : "-bit"); }
};

// The writable format for the output's extension (.wav, .aiff/.aif, .flac); throws RenderError
// for anything else.
juce::AudioFormat& outputFormatFor (juce::AudioFormatManager& formats, const juce::File& output);

// The sample format to write: the requested one, or the input's where the format allows it (an
// input the format cannot hold, and lossy input, give 24 bits). Throws RenderError when the
// requested format cannot hold it (32-bit float is WAV only).
SampleFormat chooseSampleFormat (juce::AudioFormat& format, BitDepth requested, int inputBits,
                                 bool inputFloatingPoint, bool inputLossy);

// Writes audio into a hidden temporary file beside the target; commit() replaces the target with
// it. Destroyed without commit(), it leaves nothing behind and the target untouched.
class AudioFileWriter
{
public:
    AudioFileWriter (juce::AudioFormat& format, const juce::File& target, double sampleRate, int numChannels,
                     SampleFormat sampleFormat);
    ~AudioFileWriter();

    void write (const float* const* channels, int numFrames);
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temp;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
} // namespace tavrin::render
