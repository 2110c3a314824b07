#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// Entry points shared by the fuzzers and the corpus replay test. Each feeds one input to the
// code under test and checks what must hold afterwards; it returns an empty string when all
// held, otherwise what broke. A crash, hang or sanitizer report is a finding too.
namespace tavrin::fuzz
{
// The input is a session state block for setStateInformation.
juce::String restoreSessionState (const uint8_t* data, size_t size);

// The input is the content of a preset file loaded with loadPresetFromFile.
juce::String loadPresetFile (const uint8_t* data, size_t size);

// The input is a renderer command line, arguments separated by zero bytes.
juce::String parseRenderArguments (const uint8_t* data, size_t size);

// The first byte picks the extension (.wav, .aiff, .flac), the rest is the file the renderer
// reads; a short file that reads is also run through the processor.
juce::String readRenderInput (const uint8_t* data, size_t size);

// The first byte picks WAV or raw PCM (its encoding and channels), the block size and the size of
// the pieces a writer thread sends through a pipe; the rest is the stream. A few blocks are read.
juce::String readStreamInput (const uint8_t* data, size_t size);

// The first byte picks the extension (.mp3, .m4a, .mp4, .ogg, .opus, .mkv, .webm, .flac, .wav),
// the rest is the file FFmpeg's libraries read; its first seconds are read, then again after a
// rewind.
juce::String readMediaInput (const uint8_t* data, size_t size);

// The first 24 bytes fill what decoding found; the rest is walked as Ogg pages.
juce::String judgeDecodedStream (const uint8_t* data, size_t size);
} // namespace tavrin::fuzz
