#pragma once

#include "input/StereoSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavrin::render
{
constexpr double kDemoSampleRate = 48000.0;

// The demo's generators, adding into `out` at 48 kHz from frame `start` for `length` frames.
// Speech-like: pulse-excited formants in syllables with short gaps. Music-like: bass line, chords
// panned apart, kick and hi-hat.
void addSpeech (juce::AudioBuffer<float>& out, int start, int length, double basePitchHz, float level);
void addMusic (juce::AudioBuffer<float>& out, int start, int length, float level);

// About 30 s of stereo programme at 48 kHz: speech-like bursts, a pause, music-like material
// with bass, chords and percussion, and a quiet tail. Deterministic.
juce::AudioBuffer<float> makeDemoProgramme();

// The demo programme as a source (24-bit stereo at 48 kHz).
class DemoSource : public StereoSource
{
public:
    DemoSource() : programme (makeDemoProgramme()) {}

    double getSampleRate() const override { return kDemoSampleRate; }
    juce::int64 getLengthInFrames() const override { return programme.getNumSamples(); }
    int getNumChannels() const override { return 2; }
    int getBitsPerSample() const override { return 24; }
    bool isFloatingPoint() const override { return false; }
    juce::String getDescription() const override { return "demo programme"; }

    int read (float* left, float* right, int maxFrames) override
    {
        const int n = std::min (maxFrames, programme.getNumSamples() - position);
        juce::FloatVectorOperations::copy (left, programme.getReadPointer (0, position), n);
        juce::FloatVectorOperations::copy (right, programme.getReadPointer (1, position), n);
        position += n;
        return n;
    }

    void rewind() override { position = 0; }

private:
    juce::AudioBuffer<float> programme;
    int position = 0;
};
} // namespace tavrin::render
