#pragma once

#include "input/MediaTags.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Small media files written at test time with FFmpeg's libraries (no command-line tool needed).
namespace tavrin::render::test
{
// One audio track: FFmpeg's encoder name (e.g. "libmp3lame", "aac", "libopus", "libvorbis",
// "flac", "pcm_s16le"), the signal and its rate. A bit rate of 0 leaves the encoder's default.
struct AudioTrack
{
    const char* encoder;
    juce::AudioBuffer<float> audio;
    int sampleRate;
    int bitRate = 0;
};

struct MediaContent
{
    std::vector<AudioTrack> audio {};
    double videoSeconds = 0.0; // > 0 adds a 64x64 MPEG-4 video stream at 25 frames per second
    MediaTags tags {};
    juce::String muxerOptions {}; // e.g. "movflags=+faststart"
};

// Writes the content into the container the file's extension names (.mp3, .m4a, .mp4, .mkv,
// .ogg, .opus, .flac, .wav, ...). Returns an empty string, or what failed.
juce::String writeMediaFile (const juce::File& file, const MediaContent& content);

// Silence for the first `onsetSeconds`, then a sine per channel: 440 Hz at -12 dBFS on the
// first, 1 kHz at -18 dBFS on the second (a channel swap or a mixdown changes its figures).
juce::AudioBuffer<float> toneBurst (int channels, int frames, double sampleRate, double onsetSeconds = 0.2, float gain = 1.0f);

// Deterministic random bytes, e.g. under a media extension.
void writeGarbage (const juce::File& file, int bytes, int64_t seed = 7);

// The first half of `source`'s bytes, written to `destination`.
void writeFirstHalf (const juce::File& source, const juce::File& destination);

// `source` without its last `bytes` bytes, written to `destination`.
void writeWithoutEnd (const juce::File& source, const juce::File& destination, int bytes);

// A copy of `source` with `bytes` random bytes written over its middle.
void writeDamagedCopy (const juce::File& source, const juce::File& destination, int bytes = 2048, int64_t seed = 5);
} // namespace tavrin::render::test
