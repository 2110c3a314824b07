#pragma once

#include <cstddef>

namespace tavrin
{
// True when the `size` bytes are well-formed UTF-8: no stray or missing continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF. The framework's strings assume this and
// read or write past their buffers when it does not hold.
bool isWellFormedUtf8 (const char* text, size_t size) noexcept;
} // namespace tavrin
