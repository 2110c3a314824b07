#pragma once

#include <array>
#include <cstddef>

namespace tavrin
{
// Fixed-length delay: a shift register advanced once per step. read() returns what push() took
// Length steps earlier (0 before that). Storage is part of the object; nothing allocates.
template <typename T, std::size_t Length>
class DelayLine
{
    static_assert (Length > 0);

public:
    const T& read() const noexcept { return buffer[position]; }

    // Stores x and advances: call once per step, after read().
    void push (const T& x) noexcept
    {
        buffer[position] = x;
        position = position + 1 == Length ? 0 : position + 1;
    }

    void fill (const T& x) noexcept
    {
        buffer.fill (x);
        position = 0;
    }

    static constexpr std::size_t length() noexcept { return Length; }

private:
    std::array<T, Length> buffer {};
    std::size_t position = 0;
};
} // namespace tavrin
