#include "XmlText.h"

#include "Utf8.h"

#include <cstring>
#include <string_view>

namespace tavrin
{
namespace
{
constexpr uint32_t kBinaryXmlMagic = 0x21324356; // "VC2!"
constexpr int kEnvelopeHeaderBytes = 8;

// A processing instruction after the XML declaration. The framework's parser loops forever on
// one that is followed by text inside an element; our documents never hold any.
bool hasProcessingInstruction (const char* text, size_t size)
{
    const std::string_view document (text, size);
    size_t from = document.find_first_not_of (" \t\r\n");
    if (from != std::string_view::npos && document.compare (from, 5, "<?xml") == 0)
    {
        const auto end = document.find ("?>", from);
        from = end == std::string_view::npos ? document.size() : end + 2;
    }
    return from != std::string_view::npos && document.find ("<?", from) != std::string_view::npos;
}

// An attribute named twice in one element is not well-formed XML. The framework's parser keeps
// both; a value tree made from it reads the first and writes the last.
bool hasRepeatedAttribute (const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));
    const int count = names.size();
    names.removeDuplicates (false);
    if (names.size() != count)
        return true;
    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttribute (*child))
            return true;
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseXmlText (const void* data, size_t size)
{
    auto* text = static_cast<const char*> (data);
    if (text == nullptr)
        return {};
    if (const auto* end = static_cast<const char*> (std::memchr (text, 0, size)))
        size = (size_t) (end - text);
    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max()
        || ! isWellFormedUtf8 (text, size) || hasProcessingInstruction (text, size))
        return {};
    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) size));
    if (xml != nullptr && hasRepeatedAttribute (*xml))
        return {};
    return xml;
}

std::unique_ptr<juce::XmlElement> parseXmlFromBinary (const void* data, int size)
{
    if (data == nullptr || size <= kEnvelopeHeaderBytes)
        return {};
    auto* bytes = static_cast<const uint8_t*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kBinaryXmlMagic)
        return {};
    const uint32_t length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length < 1)
        return {};
    const auto available = (size_t) (size - kEnvelopeHeaderBytes);
    return parseXmlText (bytes + kEnvelopeHeaderBytes, std::min ((size_t) length, available));
}
} // namespace tavrin
