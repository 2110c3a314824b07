/*
 * Table-driven checks of parseXmlText, which takes raw bytes and a size, and parseXmlFromBinary,
 * which unwraps the binary envelope first. Each case gives input bytes and either the expected
 * root tag or no document at all.
 */
#include "processor/XmlText.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrin;

// Malformed UTF-8 is refused before the framework's parser, which would read past its end.
TEST (XmlText, ParsesOnlyValidUtf8Documents)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* rootTag; // nullptr: no document
    };
    const Case cases[] = {
        { "plain", "<A x=\"1\"/>", "A" },
        { "byte-order mark", "\xef\xbb\xbf<A/>", "A" },
        { "text after a zero byte is ignored", std::string ("<A/>\0\xff\xff", 7), "A" },
        { "non-ASCII attribute", "<A x=\"\xc3\xa9\"/>", "A" },
        { "lead byte at the end", "<A>\xf0", nullptr },
        { "lead bytes only", "<A>\xff\xff\xff", nullptr },
        { "bad continuation", "<A x=\"\xc3(\"/>", nullptr },
        { "overlong form", "<A x=\"\xf0\x8a\xbf\x8b\"/>", nullptr },
        { "surrogate", "<A x=\"\xed\xa0\x80\"/>", nullptr },
        { "above U+10FFFF", "<A x=\"\xf4\x90\x80\x80\"/>", nullptr },
        { "four-byte character", "<A x=\"\xf0\x9f\x8e\xa7\"/>", "A" },
        { "declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A/>", "A" },
        { "processing instruction before text", "<A><?p?>text</A>", nullptr },
        { "attribute given twice", "<A><B v=\"1\" v=\"2\"/></A>", nullptr },
        { "empty", "", nullptr },
        { "not XML", "hello", nullptr },
    };
    for (const auto& c : cases)
    {
        // The third case passes a size of 7, yet only the text before its zero byte counts, so the
        // bytes after it cause no refusal.
        const auto xml = parseXmlText (c.bytes.data(), c.bytes.size());
        if (c.rootTag == nullptr)
            EXPECT_EQ (xml, nullptr) << c.name;
        else
            EXPECT_TRUE (xml != nullptr && xml->hasTagName (c.rootTag)) << c.name;
    }
}

TEST (XmlText, UnwrapsTheBinaryEnvelope)
{
    // Builds an envelope by hand: the four-byte magic, the length written low byte first, the text
    // and a trailing zero.
    auto wrap = [] (uint32_t length, const std::string& text) {
        std::string b ("VC2!");
        for (int i = 0; i < 4; ++i)
            b.push_back ((char) ((length >> (8 * i)) & 0xff));
        return b + text + std::string (1, '\0');
    };
    const std::string doc = "<TAVRINQ9s_PRESET/>";
    struct Case
    {
        const char* name;
        std::string bytes;
        bool parses;
    };
    // In the whole case the length counts the text and its terminator; a length past the block
    // still parses, while a zero length, another magic, a bare 8-byte header or malformed text
    // give no document.
    const Case cases[] = {
        { "whole", wrap ((uint32_t) doc.size() + 1, doc), true },
        { "length beyond the block", wrap (100000, doc), true },
        { "zero length", wrap (0, doc), false },
        { "other magic", "VC3!" + wrap ((uint32_t) doc.size(), doc).substr (4), false },
        { "header only", wrap (10, "").substr (0, 8), false },
        { "malformed text", wrap (8, "<A>\xf0\xff"), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseXmlFromBinary (c.bytes.data(), (int) c.bytes.size()) != nullptr, c.parses) << c.name;
}
