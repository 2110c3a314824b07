#include "input/DecodeVerdicts.h"

#include <algorithm>
#include <cstring>

namespace tavrin::render
{
namespace
{
// A declared duration is exact to a codec frame or two where it comes from the container (the LAME
// header's frame count, an MP4 edit list, FLAC's STREAMINFO): a stream is "truncated" when it
// decodes more than half a second and 1 % short of it. That margin covers encoder delay counted
// in (MP3 at 8 kHz declares 0.2 s more than it holds), frame rounding and timestamp units, not a
// file cut anywhere but its last moments.
constexpr double kTruncationSlackSeconds = 0.5;
constexpr double kTruncationSlackRatio = 0.01;
// Ogg's last granule is exact to the sample, with Opus's pre-skip counted in. Its demuxer skips a
// damaged page without a word, or ends the stream there, so Ogg gets a far smaller margin, and
// its reading must reach the end of the file.
constexpr double kOggTruncationSlackSeconds = 0.01;
constexpr juce::int64 kOggUnreadBytesAllowed = 1024;

constexpr int kOggPageHeaderBytes = 27; // "OggS" ... the segment count
} // namespace

OggPageEnd walkOggPages (juce::InputStream& in)
{
    const auto size = in.getTotalLength();
    juce::int64 position = 0;
    uint8_t header[kOggPageHeaderBytes + 255];
    while (position < size)
    {
        in.setPosition (position);
        const auto got = in.read (header, kOggPageHeaderBytes);
        if (got < 4 || std::memcmp (header, "OggS", 4) != 0)
            return OggPageEnd::atNonPage;
        if (got < kOggPageHeaderBytes)
            return OggPageEnd::pastEnd;
        const int segments = header[kOggPageHeaderBytes - 1];
        if (in.read (header + kOggPageHeaderBytes, segments) < segments)
            return OggPageEnd::pastEnd;
        juce::int64 bodyBytes = 0;
        for (int i = 0; i < segments; ++i)
            bodyBytes += header[kOggPageHeaderBytes + i];
        position += kOggPageHeaderBytes + segments + bodyBytes;
    }
    return position > size ? OggPageEnd::pastEnd : OggPageEnd::atEnd;
}

juce::String truncationVerdict (const DecodedStream& s)
{
    const auto decoded = juce::String (s.decodedSeconds, 1);
    if (s.ogg && s.pageEnd == OggPageEnd::pastEnd)
        return "its last page is cut off after " + decoded + " s";
    if (s.ogg && s.unreadBytes > kOggUnreadBytesAllowed)
        return "its pages stop being readable at " + decoded + " s, " + juce::String (s.unreadBytes) + " bytes before its end";
    const double slack = s.ogg ? kOggTruncationSlackSeconds + (double) s.initialPadding / s.sampleRate
                               : std::max (kTruncationSlackSeconds, kTruncationSlackRatio * s.declaredSeconds);
    if (s.declaredSeconds > 0.0 && s.decodedSeconds < s.declaredSeconds - slack)
        return "decoded " + decoded + " s of the " + juce::String (s.declaredSeconds, 1) + " s it declares";
    return {};
}
} // namespace tavrin::render
