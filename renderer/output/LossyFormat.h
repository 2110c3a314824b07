#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// A lossy output format, chosen by the output's extension, and the FFmpeg encoder that writes it.
struct LossyFormat
{
    const char* extension;  // ".mp3"
    const char* name;       // "MP3", for messages and reports
    const char* muxer;      // FFmpeg's container format
    const char* encoder;    // FFmpeg's encoder
    int defaultKbps;
};

// The lossy format for the output's extension, or nullptr for any other extension.
const LossyFormat* lossyFormatFor (const juce::File& output);

// The extensions of every lossy format, for messages: ".mp3, .m4a, .aac, .opus, .ogg".
juce::String lossyExtensions();

// Throws RenderError when this system's libavcodec lacks the format's encoder.
void checkEncoderAvailable (const LossyFormat& format);

// The rate the encoder takes: the programme's own when it can, else the nearest rate above it
// that it supports (Opus takes only 48 kHz), else its highest.
double encodedRateFor (const LossyFormat& format, double sampleRate);

// The "CODEC" choice that prepares audio for this format at this bitrate (1 to 3), and its name.
int matchingCodecChoice (const LossyFormat& format, int kbps);
juce::String codecChoiceName (int choice);

// What a lossy output is: format, bitrate and the rate it is encoded at.
struct Encoding
{
    const LossyFormat* format = nullptr;
    int kbps = 0;
    double sampleRate = 0.0;

    bool isLossy() const noexcept { return format != nullptr; }
    juce::String describe() const
    {
        return juce::String (format->name) + " " + juce::String (kbps) + " kbps";
    }
};
} // namespace tavrin::render
