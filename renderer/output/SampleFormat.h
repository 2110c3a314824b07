#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tavrin::render
{
// --bits: the output's sample format, or the input's.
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

// The format --bits asks for; nothing for the input's.
inline std::optional<SampleFormat> requestedFormat (BitDepth bits)
{
    switch (bits)
    {
        case BitDepth::int16: return SampleFormat { 16, false };
        case BitDepth::int24: return SampleFormat { 24, false };
        case BitDepth::float32: return SampleFormat { 32, true };
        case BitDepth::sameAsInput: break;
    }
    return std::nullopt;
}
} // namespace tavrin::render
