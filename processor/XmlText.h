#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tavrin
{
// XML from outside (session states, preset files). The framework's parser trusts its text to
// be valid UTF-8 and reads past the end of a malformed one, so the bytes are checked first.

// Parses UTF-8 text of `size` bytes, up to the first zero byte, after an optional byte-order
// mark. Nothing when the text is not valid UTF-8, not a well-formed XML document (the
// framework's parser also accepts an attribute given twice in one element) or holds a
// processing instruction besides the XML declaration.
std::unique_ptr<juce::XmlElement> parseXmlText (const void* data, size_t size);

// Unwraps the binary envelope of a session state: magic "VC2!", a little-endian length L, the
// text, a zero byte. The text is min(L, size - 8) bytes. Nothing when the envelope is not
// there (size below 9, other magic, L below 1) or the text does not parse.
std::unique_ptr<juce::XmlElement> parseXmlFromBinary (const void* data, int size);
} // namespace tavrin
