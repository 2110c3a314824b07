#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// Where the chain of Ogg pages from the start of a stream ends.
enum class OggPageEnd
{
    atEnd,     // the last page ends where the stream does
    pastEnd,   // the last page runs past the end: the file is cut
    atNonPage, // at something that is not a page (tags or junk after the stream): no verdict
};

// Walks the Ogg page headers only. FFmpeg's demuxer drops a cut last page without a word.
OggPageEnd walkOggPages (juce::InputStream& in);

// What decoding a whole stream found, beside what its file declares.
struct DecodedStream
{
    double decodedSeconds = 0.0;
    double declaredSeconds = -1.0; // negative: the file declares no length worth trusting
    bool ogg = false;
    int initialPadding = 0;        // frames of priming counted in the declared length (Opus's pre-skip)
    int sampleRate = 0;
    // Ogg only:
    OggPageEnd pageEnd = OggPageEnd::atEnd;
    juce::int64 unreadBytes = 0;   // what the demuxer left unread after the stream's end
};

// Why the stream is truncated or corrupt (e.g. "decoded 2.0 s of the 4.0 s it declares"), or an
// empty string when it is whole.
juce::String truncationVerdict (const DecodedStream& stream);
} // namespace tavrin::render
