#pragma once

#include "input/StereoSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace tavrin::render
{
// The formats the framework reads and writes here: WAV (PCM, float, extensible), AIFF, FLAC.
void registerAudioFormats (juce::AudioFormatManager& formats);

// Streams a mono or stereo WAV, AIFF or FLAC file. The constructor checks the file and throws RenderError
// with a one-line message when it cannot be used.
class AudioFileReader : public StereoSource
{
public:
    AudioFileReader (juce::AudioFormatManager& formats, const juce::File& file);

    double getSampleRate() const override { return reader->sampleRate; }
    juce::int64 getLengthInFrames() const override { return lengthInFrames; }
    int getNumChannels() const override { return (int) reader->numChannels; }
    int getBitsPerSample() const override { return (int) reader->bitsPerSample; }
    bool isFloatingPoint() const override { return reader->usesFloatingPointData; }
    juce::String getDescription() const override { return reader->getFormatName(); }

    int read (float* left, float* right, int maxFrames) override;
    void rewind() override { position = 0; }

private:
    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 position = 0;
    juce::int64 lengthInFrames = 0;
};
} // namespace tavrin::render
