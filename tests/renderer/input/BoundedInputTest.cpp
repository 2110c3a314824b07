#include "RenderTestUtils.h"

#include "input/InputFile.h"
#include "input/MediaFileReader.h"

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
void put (std::vector<std::uint8_t>& bytes, size_t at, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + (size_t) i] = (std::uint8_t) (value >> (8 * i));
}

// A 16-bit WAV file of `frames` frames of a quiet ramp, its header as declared.
std::vector<std::uint8_t> wavFile (int channels, std::uint32_t rate, int frames)
{
    const auto dataBytes = (size_t) (frames * channels * 2);
    std::vector<std::uint8_t> bytes (44 + dataBytes);
    std::memcpy (bytes.data(), "RIFF\0\0\0\0WAVEfmt ", 16);
    put (bytes, 4, 36 + dataBytes, 4);
    put (bytes, 16, 16, 4);
    put (bytes, 20, 1, 2);
    put (bytes, 22, (std::uint64_t) channels, 2);
    put (bytes, 24, rate, 4);
    put (bytes, 28, (std::uint64_t) rate * (std::uint64_t) channels * 2, 4);
    put (bytes, 32, (std::uint64_t) channels * 2, 2);
    put (bytes, 34, 16, 2);
    std::memcpy (bytes.data() + 36, "data", 4);
    put (bytes, 40, dataBytes, 4);
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        put (bytes, i, i % 512, 2);
    return bytes;
}

// The same file as RF64, its ds64 chunk declaring `dataBytes` and `frames`.
std::vector<std::uint8_t> rf64File (int frames, std::uint64_t dataBytes, std::uint64_t declaredFrames)
{
    const auto wav = wavFile (2, 48000, frames);
    std::vector<std::uint8_t> bytes (wav.begin(), wav.begin() + 12);
    std::memcpy (bytes.data(), "RF64", 4);
    put (bytes, 4, 0xffffffffu, 4);
    std::vector<std::uint8_t> ds64 (8 + 28);
    std::memcpy (ds64.data(), "ds64", 4);
    put (ds64, 4, 28, 4);
    put (ds64, 8, dataBytes + 36, 8);
    put (ds64, 16, dataBytes, 8);
    put (ds64, 24, declaredFrames, 8);
    bytes.insert (bytes.end(), ds64.begin(), ds64.end());
    bytes.insert (bytes.end(), wav.begin() + 12, wav.end());
    put (bytes, 36 + 40, 0xffffffffu, 4); // the data chunk's size: see ds64
    return bytes;
}
} // namespace

// Files whose headers declare a channel count, a rate or a length no real file has: each reader
// refuses them in one line from the header, or reads what the file holds, and never allocates by
// the claim.
TEST (BoundedInput, AbsurdDeclarationsAreRefusedOrClamped)
{
    ScratchFolder dir ("bounded");
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int stream;          // -1: the file readers; 0: FFmpeg's reader, as --stream 0 chooses
        const char* refusal; // empty: read, and holds `frames`
        juce::int64 frames; // and at most a few more, the header's size in frames
    };
    const Case cases[] = {
        { "65535 channels", wavFile (65535, 48000, 1), -1, "unsupported channel count 65535", 0 },
        { "65535 channels, FFmpeg", wavFile (65535, 48000, 1), 0, "unsupported channel count 65535", 0 },
        { "200 channels", wavFile (200, 48000, 10), -1, "unsupported channel count 200", 0 },
        { "4 GHz", wavFile (2, 0xffffffffu, 100), -1, "not a valid WAV", 0 },
        { "4 GHz, FFmpeg", wavFile (2, 0xffffffffu, 100), 0, "cannot read", 0 },
        { "rate 0", wavFile (2, 0, 100), -1, "not a valid WAV", 0 },
        { "RF64 length near 2^64", rf64File (1000, ~0ull - 64, ~0ull >> 3), -1, "unknown length", 0 },
        { "RF64 length of 1 TB", rf64File (1000, 1ull << 40, 1ull << 38), -1, "", 1000 },
    };
    for (const auto& c : cases)
    {
        const auto file = dir / "input.wav";
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        juce::int64 frames = 0;
        const auto message = refusalOf ([&] {
            auto input = openInput (file, c.stream);
            frames = input.source->getLengthInFrames();
            std::vector<float> left (4096), right (4096);
            while (input.source->read (left.data(), right.data(), 4096) > 0) {}
        });
        if (juce::String (c.refusal).isEmpty())
        {
            EXPECT_EQ (message, juce::String()) << c.name;
            EXPECT_GE (frames, c.frames) << c.name;
            EXPECT_LE (frames, c.frames + 32) << c.name;
        }
        else
        {
            EXPECT_TRUE (message.contains (c.refusal)) << c.name << ": " << message;
            EXPECT_EQ (message.indexOfChar ('\n'), -1) << c.name;
            // A batch's probe refuses it from the header too.
            EXPECT_TRUE (refusalOf ([&] { probeInput (file, c.stream); }).isNotEmpty()) << c.name;
        }
    }
}
