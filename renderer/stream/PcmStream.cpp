/*
 * Converts between interleaved little-endian PCM bytes and stereo float audio, and reads and
 * writes the WAV headers that frame such streams. readWavStreamHeader walks the RIFF chunks
 * through a ByteReader up to the data chunk and returns the format and, when fixed, the data
 * length. streamingWavHeader writes a 44-byte header with open lengths, which patchWavLengths can
 * close later. pcmToFloat and floatToPcm pick a JUCE AudioData sample type from the encoding and
 * convert a block of frames in one call.
 */
#include "stream/PcmStream.h"

#include "RenderError.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace tavrin::render
{
namespace
{
// Written into, and recognised in, length fields to mean the length is open.
constexpr std::uint32_t kOpenLength = 0xffffffffu;
constexpr std::uint16_t kFormatPcm = 1, kFormatFloat = 3, kFormatExtensible = 0xfffe;
// Chunks before the audio (metadata, padding) are skipped up to this much: a header that claims
// more is not a stream we can play.
constexpr std::uint64_t kMaxSkippedBytes = 16u << 20;

void put32 (std::uint8_t* p, std::uint32_t v)
{
    const auto little = juce::ByteOrder::swapIfBigEndian (v);
    std::memcpy (p, &little, sizeof (little));
}

// Element is the type the Sample format points at, so the raw byte pointer can be handed to JUCE
// as that type.
template <typename Sample>
void toFloat (const std::uint8_t* bytes, int channels, float* const* dest, int frames)
{
    using In = juce::AudioData::Format<Sample, juce::AudioData::LittleEndian>;
    using Out = juce::AudioData::Format<juce::AudioData::Float32, juce::AudioData::NativeEndian>;
    using Element = std::remove_pointer_t<decltype (Sample::data)>;
    juce::AudioData::deinterleaveSamples (
        juce::AudioData::InterleavedSource<In> { reinterpret_cast<const Element*> (bytes), channels },
        juce::AudioData::NonInterleavedDest<Out> { dest, channels }, frames);
}

template <typename Sample>
void fromFloat (const float* const* source, int channels, std::uint8_t* bytes, int frames)
{
    using In = juce::AudioData::Format<juce::AudioData::Float32, juce::AudioData::NativeEndian>;
    using Out = juce::AudioData::Format<Sample, juce::AudioData::LittleEndian>;
    using Element = std::remove_pointer_t<decltype (Sample::data)>;
    juce::AudioData::interleaveSamples (juce::AudioData::NonInterleavedSource<In> { source, channels },
                                        juce::AudioData::InterleavedDest<Out> { reinterpret_cast<Element*> (bytes), channels },
                                        frames);
}
} // namespace

int PcmFormat::bytesPerSample() const noexcept
{
    switch (encoding)
    {
        case PcmEncoding::s16: return 2;
        case PcmEncoding::s24: return 3;
        case PcmEncoding::s32:
        case PcmEncoding::f32: return 4;
    }
    // Reached only for a value outside the enum.
    return 4;
}

PcmEncoding pcmEncodingFor (SampleFormat format) noexcept
{
    if (format.floatingPoint)
        return PcmEncoding::f32;
    // Bits round up to the next encoding: 8 gives s16, 20 gives s24, anything above 24 gives s32;
    // any floating-point format becomes f32.
    return format.bitsPerSample <= 16 ? PcmEncoding::s16 : format.bitsPerSample <= 24 ? PcmEncoding::s24 : PcmEncoding::s32;
}

juce::String PcmFormat::describe() const
{
    return juce::String (bytesPerSample() * 8) + (encoding == PcmEncoding::f32 ? "-bit float" : "-bit");
}

std::optional<PcmEncoding> rawEncodingNamed (const juce::String& name)
{
    if (name == "s16le")
        return PcmEncoding::s16;
    if (name == "s24le")
        return PcmEncoding::s24;
    if (name == "f32le")
        return PcmEncoding::f32;
    return std::nullopt;
}

WavStreamHeader readWavStreamHeader (const ByteReader& read, const juce::String& name)
{
    auto fail = [&name] (const juce::String& why) { return RenderError { name + ": " + why }; };
    // A short read anywhere in the header is an error, since the stream ended before its audio
    // began.
    auto readExactly = [&] (std::uint8_t* dest, size_t size, const char* what) {
        if (read (dest, size) != size)
            throw fail (juce::String ("the WAV header ends early, in its ") + what);
    };

    std::uint8_t riff[12];
    readExactly (riff, sizeof (riff), "RIFF header");
    // RF64 is accepted like RIFF; its 64-bit lengths sit in a ds64 chunk that the loop skips, so
    // its data length is always reported open.
    const bool rf64 = std::memcmp (riff, "RF64", 4) == 0;
    if ((std::memcmp (riff, "RIFF", 4) != 0 && ! rf64) || std::memcmp (riff + 8, "WAVE", 4) != 0)
        throw fail ("not a WAV stream (no RIFF/WAVE header); for headerless PCM use --raw");

    std::optional<PcmFormat> format;
    std::uint64_t skipped = 0;
    for (;;)
    {
        std::uint8_t chunk[8];
        readExactly (chunk, sizeof (chunk), "chunk list");
        const std::uint32_t size = juce::ByteOrder::littleEndianInt (chunk + 4);
        if (std::memcmp (chunk, "data", 4) == 0)
        {
            if (! format)
                throw fail ("the WAV header has no format chunk before its data");
            WavStreamHeader header { *format, std::nullopt };
            // A size of 0 or kOpenLength, or any size in RF64, leaves dataBytes empty, and the
            // reader then runs to the end of the stream.
            if (size != 0 && size != kOpenLength && ! rf64)
                header.dataBytes = size;
            return header;
        }
        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            // 16 bytes is the smallest plain format chunk; the upper bound keeps a corrupt size
            // from allocating a large buffer.
            if (size < 16 || size > 1024)
                throw fail ("the WAV format chunk has an invalid size " + juce::String (size));
            // RIFF pads odd-sized chunks to an even length, so the pad byte is read too: a size of
            // 19 reads 20 bytes.
            std::vector<std::uint8_t> fmt ((size_t) size + (size & 1));
            readExactly (fmt.data(), fmt.size(), "format chunk");
            // Fixed offsets: format tag at 0, channels at 2, sample rate at 4, bits per sample at
            // 14.
            auto tag = juce::ByteOrder::littleEndianShort (fmt.data());
            const int channels = juce::ByteOrder::littleEndianShort (fmt.data() + 2);
            const auto rate = juce::ByteOrder::littleEndianInt (fmt.data() + 4);
            const int bits = juce::ByteOrder::littleEndianShort (fmt.data() + 14);
            // For the extensible form of at least 40 bytes, the tag comes from offset 24, so
            // extensible PCM and float map to the same encodings as plain ones.
            if (tag == kFormatExtensible && size >= 40)
                tag = juce::ByteOrder::littleEndianShort (fmt.data() + 24); // the sub-format GUID starts with the format tag
            if (channels < 1 || channels > 2)
                throw fail ("stream mode takes mono or stereo, this stream has " + juce::String (channels) + " channels");
            if (rate < 1000 || rate > 768000)
                throw fail ("invalid sample rate " + juce::String (rate));
            // The encoding is replaced below, and any other tag and bit combination throws.
            PcmFormat f { (double) rate, channels, PcmEncoding::s16 };
            if (tag == kFormatPcm && (bits == 16 || bits == 24 || bits == 32))
                f.encoding = bits == 16 ? PcmEncoding::s16 : bits == 24 ? PcmEncoding::s24 : PcmEncoding::s32;
            else if (tag == kFormatFloat && bits == 32)
                f.encoding = PcmEncoding::f32;
            else
                throw fail ("unsupported WAV sample format (tag " + juce::String (tag) + ", " + juce::String (bits)
                            + " bits): use PCM 16, 24 or 32 bit, or 32-bit float");
            // A later format chunk replaces an earlier one; only the last one before data counts.
            format = f;
            continue;
        }
        // Any other chunk (RF64's ds64 included) is skipped.
        std::uint64_t left = (std::uint64_t) size + (size & 1);
        skipped += left;
        // The limit applies to the total skipped across all chunks and is checked before reading,
        // so a header that claims a huge chunk fails at once.
        if (skipped > kMaxSkippedBytes)
            throw fail ("no audio data within the first " + juce::String ((int) (kMaxSkippedBytes >> 20)) + " MB of the stream");
        std::uint8_t scratch[4096];
        while (left > 0)
        {
            // A ByteReader only moves forward, so skipping means reading into a 4096-byte scratch
            // buffer.
            const auto n = (size_t) std::min<std::uint64_t> (left, sizeof (scratch));
            readExactly (scratch, n, "chunk list");
            left -= n;
        }
    }
}

std::vector<std::uint8_t> streamingWavHeader (const PcmFormat& format)
{
    // The vector starts zeroed, so the high bytes of the two-byte fields set through h[...] stay
    // 0.
    std::vector<std::uint8_t> h (44);
    const bool isFloat = format.encoding == PcmEncoding::f32;
    std::memcpy (h.data(), "RIFF", 4);
    put32 (h.data() + 4, kOpenLength);
    std::memcpy (h.data() + 8, "WAVEfmt ", 8);
    put32 (h.data() + 16, 16);
    h[20] = isFloat ? kFormatFloat : kFormatPcm;
    h[22] = (std::uint8_t) format.channels;
    put32 (h.data() + 24, (std::uint32_t) format.sampleRate);
    // The byte rate is rate times frame size: 48000 Hz stereo 24-bit gives 48000 × 6 = 288000, and
    // the block align at 32 is 6.
    put32 (h.data() + 28, (std::uint32_t) format.sampleRate * (std::uint32_t) format.bytesPerFrame());
    h[32] = (std::uint8_t) format.bytesPerFrame();
    h[34] = (std::uint8_t) (format.bytesPerSample() * 8);
    std::memcpy (h.data() + 36, "data", 4);
    put32 (h.data() + 40, kOpenLength);
    return h;
}

void patchWavLengths (std::vector<std::uint8_t>& header, std::uint64_t dataBytes)
{
    // The data length is capped so that the RIFF size, which is the data plus the 36 header bytes
    // after the first eight, fits in 32 bits. For example, 1000 data bytes write 1036 at offset 4
    // and 1000 at offset 40.
    const auto data = (std::uint32_t) std::min<std::uint64_t> (dataBytes, kOpenLength - 36);
    put32 (header.data() + 4, data + 36);
    put32 (header.data() + 40, data);
}

void pcmToFloat (const std::uint8_t* bytes, const PcmFormat& format, float* left, float* right, int frames)
{
    // For mono the conversion writes only dest[0], and left is then copied to right.
    float* const dest[] = { left, right };
    switch (format.encoding)
    {
        case PcmEncoding::s16: toFloat<juce::AudioData::Int16> (bytes, format.channels, dest, frames); break;
        case PcmEncoding::s24: toFloat<juce::AudioData::Int24> (bytes, format.channels, dest, frames); break;
        case PcmEncoding::s32: toFloat<juce::AudioData::Int32> (bytes, format.channels, dest, frames); break;
        case PcmEncoding::f32: toFloat<juce::AudioData::Float32> (bytes, format.channels, dest, frames); break;
    }
    if (format.channels == 1)
        std::memcpy (right, left, sizeof (float) * (size_t) frames);
}

void floatToPcm (const float* const* channels, const PcmFormat& format, std::uint8_t* bytes, int frames)
{
    // channels must hold at least format.channels pointers; only that many are read.
    switch (format.encoding)
    {
        case PcmEncoding::s16: fromFloat<juce::AudioData::Int16> (channels, format.channels, bytes, frames); break;
        case PcmEncoding::s24: fromFloat<juce::AudioData::Int24> (channels, format.channels, bytes, frames); break;
        case PcmEncoding::s32: fromFloat<juce::AudioData::Int32> (channels, format.channels, bytes, frames); break;
        case PcmEncoding::f32: fromFloat<juce::AudioData::Float32> (channels, format.channels, bytes, frames); break;
    }
}
} // namespace tavrin::render
