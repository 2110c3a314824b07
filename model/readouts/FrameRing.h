#pragma once

#include <array>
#include <cstddef>

namespace tavrin
{
// Ring of Capacity values written one value per step and read one frame at a time: each take()
// hands out FrameLength values and moves on by Hop, so successive frames overlap by
// FrameLength - Hop. After reset() the ring holds one frame of zeros that the first take()
// returns.
//   push: a write into a full ring drops the oldest value (the read index moves on).
//   take: with fewer than FrameLength values waiting, the read index first moves back by the
//         shortage, so old values are repeated.
template <int Capacity, int FrameLength, int Hop>
class FrameRing
{
    static_assert (0 < Hop && Hop <= FrameLength && FrameLength <= Capacity);

public:
    static constexpr int kCapacity = Capacity;
    static constexpr int kFrameLength = FrameLength;
    static constexpr int kHop = Hop;
    static constexpr int kOverlap = FrameLength - Hop;

    void reset() noexcept
    {
        values.fill (0.0);
        writeIndex = FrameLength % Capacity;
        readIndex = kOverlap;
        fillCount = FrameLength;
    }

    void push (double x) noexcept
    {
        values[static_cast<std::size_t> (writeIndex)] = x;
        writeIndex = wrap (writeIndex + 1);
        if (fillCount >= Capacity)
        {
            readIndex = wrap (readIndex + fillCount + 1 - Capacity);
            fillCount = Capacity;
        }
        else
        {
            ++fillCount;
        }
    }

    // Returns the ring index of the first value of the frame (read its values with at()).
    int take() noexcept
    {
        if (fillCount < FrameLength)
        {
            readIndex = wrap (readIndex - (FrameLength - fillCount));
            fillCount = FrameLength;
        }
        const int start = nextFrameStart();
        readIndex = wrap (readIndex + Hop);
        fillCount -= Hop;
        return start;
    }

    // Ring index where the next take() starts (barring an overflow or shortage before it).
    int nextFrameStart() const noexcept { return wrap (readIndex - kOverlap); }

    // How many values of the next frame, from its start, have been written.
    int waiting() const noexcept { return fillCount; }

    // Value at a ring index; index may run up to one capacity past the end.
    double at (int index) const noexcept
    {
        return values[static_cast<std::size_t> (index >= Capacity ? index - Capacity : index)];
    }

private:
    static int wrap (int i) noexcept { return i >= Capacity ? i - Capacity : (i < 0 ? i + Capacity : i); }

    std::array<double, static_cast<std::size_t> (Capacity)> values {};
    int writeIndex = FrameLength % Capacity;
    int readIndex = kOverlap;
    int fillCount = FrameLength;
};
} // namespace tavrin
