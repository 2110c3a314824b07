#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace tavrin::render
{
struct AudioFile
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    int bitsPerSample = 24;
    juce::String formatName;
};

// WAV, AIFF and FLAC.
void configureFormats (juce::AudioFormatManager& formats);

// Reads a whole mono or stereo file. Throws RenderError with a one-line message when the file
// cannot be used.
AudioFile readAudio (juce::AudioFormatManager& formats, const juce::File& file);

// Runs a buffer through a fresh processor exactly as a host would: prepareToPlay at the given
// rate, then processBlock in blocks of blockSize. Mono buffers run as L = R and come back mono.
juce::AudioBuffer<float> processLikeHost (const juce::AudioBuffer<float>& input, double sampleRate,
                                          int blockSize,
                                          const std::vector<std::pair<juce::String, float>>& parameterValues,
                                          const juce::MemoryBlock* sessionState = nullptr);

// Reads, processes and writes according to the options. Returns 0 on success; on failure
// prints one line to stderr, leaves no output behind and returns non-zero.
int runRender (const RenderOptions& options);
} // namespace tavrin::render
