#include "input/DecodeVerdicts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tavrin::render;

namespace
{
using Bytes = std::vector<uint8_t>;

// An Ogg page: its 27-byte header ending in the segment count, the segment table, then a body
// of the segments' sizes.
Bytes oggPage (const Bytes& segments)
{
    Bytes page { 'O', 'g', 'g', 'S' };
    page.resize (26, 0);
    page.push_back ((uint8_t) segments.size());
    page.insert (page.end(), segments.begin(), segments.end());
    int body = 0;
    for (const auto size : segments)
        body += size;
    page.resize (page.size() + (size_t) body, 0x5a);
    return page;
}

Bytes join (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

Bytes withoutLast (Bytes bytes, size_t count)
{
    bytes.resize (bytes.size() - count);
    return bytes;
}

Bytes text (const char* s)
{
    return Bytes (s, s + std::strlen (s));
}
} // namespace

// The page walk ends on the stream's last byte, runs past it wherever a page is cut (body, header,
// segment table), and gives no verdict at anything that is not a page.
TEST (DecodeVerdicts, OggPageWalkFindsACutLastPage)
{
    const auto first = oggPage ({ 255, 255, 17 });
    const auto last = oggPage ({ 40 });
    const auto whole = join ({ first, last });
    struct Case
    {
        const char* name;
        Bytes bytes;
        OggPageEnd expected;
    };
    const Case cases[] = {
        { "whole pages", whole, OggPageEnd::atEnd },
        { "no bytes", {}, OggPageEnd::atEnd },
        { "a page of no segments last", join ({ whole, oggPage ({}) }), OggPageEnd::atEnd },
        { "last body one byte short", withoutLast (whole, 1), OggPageEnd::pastEnd },
        { "last page's header cut", join ({ first, Bytes (last.begin(), last.begin() + 20) }), OggPageEnd::pastEnd },
        { "last page's segment table cut", join ({ first, withoutLast (oggPage ({ 255, 255, 255 }), 255 + 255 + 255 + 1) }),
          OggPageEnd::pastEnd },
        { "first page's body cut", withoutLast (first, 100), OggPageEnd::pastEnd },
        { "tags after the stream", join ({ whole, text ("TAG"), Bytes (125, 0x20) }), OggPageEnd::atNonPage },
        { "three stray bytes after the stream", join ({ whole, text ("Ogg") }), OggPageEnd::atNonPage },
        { "not Ogg", join ({ text ("RIFF"), Bytes (40, 0) }), OggPageEnd::atNonPage },
    };
    for (const auto& c : cases)
    {
        juce::MemoryInputStream in (c.bytes.data(), c.bytes.size(), false);
        EXPECT_EQ (walkOggPages (in), c.expected) << c.name;
    }
}

// The margins at their edges: half a second or 1 % for the containers whose declared length
// is exact to a frame or two, 10 ms plus the priming for Ogg; Ogg's cut page and unread bytes
// before its length; no verdict for a length the file does not declare.
TEST (DecodeVerdicts, TruncationMarginsAndMessages)
{
    const auto ogg = [] (double decoded, double declared, int padding = 0)
    { return DecodedStream { decoded, declared, true, padding, 48000 }; };
    const auto other = [] (double decoded, double declared) { return DecodedStream { decoded, declared, false, 0, 44100 }; };
    const auto withPages = [] (DecodedStream s, OggPageEnd end, juce::int64 unread)
    {
        s.pageEnd = end;
        s.unreadBytes = unread;
        return s;
    };
    struct Case
    {
        const char* name;
        DecodedStream stream;
        const char* expected;
    };
    const Case cases[] = {
        { "whole", other (4.0, 4.0), "" },
        { "half a second short", other (3.5, 4.0), "" },
        { "past half a second short", other (3.499, 4.0), "decoded 3.5 s of the 4.0 s it declares" },
        { "1 % short of a long one", other (198.0, 200.0), "" },
        { "past 1 % short of a long one", other (197.9, 200.0), "decoded 197.9 s of the 200.0 s it declares" },
        { "half of it", other (2.0, 4.0), "decoded 2.0 s of the 4.0 s it declares" },
        { "more than declared", other (4.6, 4.0), "" },
        { "undeclared", other (0.1, -1.0), "" },
        { "declared as nothing", other (0.1, 0.0), "" },
        { "Ogg within 10 ms", ogg (3.991, 4.0), "" },
        { "Ogg past 10 ms", ogg (3.989, 4.0), "decoded 4.0 s of the 4.0 s it declares" },
        { "Ogg within its pre-skip", ogg (3.984, 4.0, 312), "" },
        { "Ogg past its pre-skip", ogg (3.983, 4.0, 312), "decoded 4.0 s of the 4.0 s it declares" },
        { "Ogg undeclared", ogg (1.0, -1.0), "" },
        { "Ogg's last page cut", withPages (ogg (3.0, 3.0), OggPageEnd::pastEnd, 0), "its last page is cut off after 3.0 s" },
        { "Ogg's cut page before its length", withPages (ogg (1.0, 3.0), OggPageEnd::pastEnd, 5000),
          "its last page is cut off after 1.0 s" },
        { "Ogg with tags after it", withPages (ogg (3.0, 3.0), OggPageEnd::atNonPage, 0), "" },
        { "Ogg leaving 1024 bytes", withPages (ogg (3.0, 3.0), OggPageEnd::atEnd, 1024), "" },
        { "Ogg leaving 1025 bytes", withPages (ogg (3.0, 3.0), OggPageEnd::atEnd, 1025),
          "its pages stop being readable at 3.0 s, 1025 bytes before its end" },
        { "Ogg's unread bytes before its length", withPages (ogg (1.0, 3.0), OggPageEnd::atNonPage, 2048),
          "its pages stop being readable at 1.0 s, 2048 bytes before its end" },
        { "pages count for Ogg only", withPages (other (3.0, 3.0), OggPageEnd::pastEnd, 5000), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (truncationVerdict (c.stream), juce::String (c.expected)) << c.name;
}
