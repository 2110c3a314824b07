#pragma once

#include "output/SampleFormat.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tavrin::render
{
// Interleaved little-endian PCM, as WAV and raw streams carry it.
enum class PcmEncoding
{
    s16,
    s24,
    s32,
    f32
};

struct PcmFormat
{
    double sampleRate = 48000.0;
    int channels = 2; // 1 or 2
    PcmEncoding encoding = PcmEncoding::s16;

    int bytesPerSample() const noexcept;
    int bytesPerFrame() const noexcept { return channels * bytesPerSample(); }
    juce::String describe() const; // "16-bit", "32-bit float"
    SampleFormat sampleFormat() const noexcept { return { bytesPerSample() * 8, encoding == PcmEncoding::f32 }; }
};

// The encoding that holds samples of this format.
PcmEncoding pcmEncodingFor (SampleFormat format) noexcept;

// The raw encodings by name: "s16le", "s24le", "f32le".
std::optional<PcmEncoding> rawEncodingNamed (const juce::String& name);

// Where a WAV stream's audio starts: its format, and how many data bytes follow (nothing when the
// header leaves the length open: 0 or the largest value, as streaming writers put it).
struct WavStreamHeader
{
    PcmFormat format;
    std::optional<std::uint64_t> dataBytes;
};

// Reads exactly `size` bytes, or fewer only at the end of the stream.
using ByteReader = std::function<size_t (void* dest, size_t size)>;

// Parses a WAV header (RIFF or RF64; PCM 16, 24 or 32 bit, 32-bit float, or their extensible
// forms; mono or stereo) up to the start of its data. Throws RenderError naming `name`.
WavStreamHeader readWavStreamHeader (const ByteReader& read, const juce::String& name);

// A WAV header whose lengths are left open, for a stream of unknown length; patchWavLengths()
// closes them once the length is known (a file).
std::vector<std::uint8_t> streamingWavHeader (const PcmFormat& format);
void patchWavLengths (std::vector<std::uint8_t>& header, std::uint64_t dataBytes);

// Interleaved bytes to and from stereo float, the way the framework's WAV reader and writer
// convert them (mono input fills both channels; output takes the first `format.channels`).
void pcmToFloat (const std::uint8_t* bytes, const PcmFormat& format, float* left, float* right, int frames);
void floatToPcm (const float* const* channels, const PcmFormat& format, std::uint8_t* bytes, int frames);
} // namespace tavrin::render
