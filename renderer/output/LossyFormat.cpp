/*
 * Maps a lossy output extension to its FFmpeg muxer, encoder and default bitrate. It also answers
 * questions about that encoder: whether libavcodec has it, which sample rate it takes and which
 * codec choice suits it. Every lookup goes through the fixed kFormats table, so a new row becomes
 * a format in every function here.
 */
#include "output/LossyFormat.h"

#include "RenderError.h"
#include "processor/CodecChoices.h"

extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <array>

namespace tavrin::render
{
namespace
{
// Columns: extension, display name, muxer, encoder, default kbps. Two rows share AAC: .m4a goes
// into the "ipod" (MP4) muxer, .aac into raw ADTS.
constexpr std::array<LossyFormat, 5> kFormats { {
    { ".mp3", "MP3", "mp3", "libmp3lame", 192 },
    { ".m4a", "AAC", "ipod", "aac", 160 },
    { ".aac", "AAC", "adts", "aac", 160 },
    { ".opus", "Opus", "opus", "libopus", 128 },
    { ".ogg", "Vorbis", "ogg", "libvorbis", 160 },
} };

// The codec choices: 1 for AAC and LAME MP3 at 128 kbps and above, 2 for low-bitrate AAC and
// similar, 3 for MP3.
constexpr int kChoiceAt128k = 1, kChoiceLowBitrate = 2, kChoiceMp3 = 3;
} // namespace

const LossyFormat* lossyFormatFor (const juce::File& output)
{
    // The extensions in the table are distinct, so at most one row matches.
    for (const auto& f : kFormats)
        if (output.hasFileExtension (f.extension))
            return &f;
    return nullptr;
}

juce::String lossyExtensions()
{
    juce::StringArray extensions;
    for (const auto& f : kFormats)
        extensions.add (f.extension);
    return extensions.joinIntoString (", ");
}

void checkEncoderAvailable (const LossyFormat& format)
{
    if (avcodec_find_encoder_by_name (format.encoder) == nullptr)
        throw RenderError { juce::String (format.name) + " output needs FFmpeg's " + format.encoder
                            + " encoder, which this system's libavcodec lacks" };
}

double encodedRateFor (const LossyFormat& format, double sampleRate)
{
    const auto* codec = avcodec_find_encoder_by_name (format.encoder);
    // With no rate list, the encoder is taken to accept the programme's rate.
    if (codec == nullptr || codec->supported_samplerates == nullptr)
        return sampleRate;
    int above = 0, highest = 0;
    // The list ends at 0. With rates 32000, 44100 and 48000, a 44100 programme is kept, 40000 goes
    // up to 44100, and 96000, having nothing above it, gets the highest, 48000.
    for (const int* r = codec->supported_samplerates; *r != 0; ++r)
    {
        // Compared after truncating the programme rate to an integer.
        if (*r == (int) sampleRate)
            return sampleRate;
        if (*r > sampleRate && (above == 0 || *r < above))
            above = *r;
        highest = std::max (highest, *r);
    }
    return above != 0 ? above : highest;
}

int matchingCodecChoice (const LossyFormat& format, int kbps)
{
    // Example: MP3 at any bitrate gives 3, AAC at 96 kbps gives 2, Opus at 128 kbps gives 1.
    if (juce::String (format.name) == "MP3")
        return kChoiceMp3;
    return kbps < 128 ? kChoiceLowBitrate : kChoiceAt128k;
}

juce::String codecChoiceName (int choice)
{
    return codecChoiceText (choice);
}
} // namespace tavrin::render
