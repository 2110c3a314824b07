/*
 * Keeps a multichannel ring of atomic floats. push() writes each block at the write position,
 * wrapping at capacity, and read() copies the last `count` samples ending there. The reader's last
 * count, kept in readCount, limits how much one push may write. writePosition is published with
 * release and read with acquire, so the reader sees the samples behind it.
 */
#include "Fifo.h"

namespace Utility
{
Fifo::Fifo (int channels, int capacityInSamples, int initialReadCount)
    : numChannels (channels),
      capacity (capacityInSamples),
      readCount (initialReadCount),
      samples (new std::atomic<float>[(size_t) channels * (size_t) capacityInSamples])
{
    reset (initialReadCount);
}

void Fifo::reset (int count) noexcept
{
    for (size_t i = 0, n = (size_t) numChannels * (size_t) capacity; i < n; ++i)
        samples[i].store (0.0f, std::memory_order_relaxed);
    writePosition.store (0);
    readCount.store (count);
}

void Fifo::push (const juce::AudioBuffer<float>& block) noexcept
{
    // Room is capacity minus the reader's window. For capacity 1024 and readCount 256 a push takes
    // at most 768 samples, and any rest of the block is dropped.
    const int room = capacity - readCount.load();
    const int n = std::min (block.getNumSamples(), room);
    if (n < 1)
        return;

    const int start = writePosition.load (std::memory_order_relaxed);
    // Samples before the wrap: with start 1000, n 100 and capacity 1024, 24 go to 1000–1023, 76 to
    // 0–75, and the position becomes 76.
    const int first = std::min (n, capacity - start);
    // A cleared block writes zeros without reading its data.
    const bool silent = block.hasBeenCleared();
    // Surplus block channels are ignored; ring channels the block lacks keep their old samples.
    const int channels = std::min (numChannels, block.getNumChannels());
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = block.getReadPointer (ch);
        auto* ring = channelData (ch);
        for (int i = 0; i < n; ++i)
            ring[i < first ? start + i : i - first].store (silent ? 0.0f : in[i], std::memory_order_relaxed);
    }
    writePosition.store ((start + n) % capacity, std::memory_order_release);
}

void Fifo::read (int channel, int count, float* dest) noexcept
{
    // The new count limits the next push.
    readCount.exchange (count);
    // With write position 76 and count 100 the start is -24 + 1024 = 1000, so 1000–1023 and then
    // 0–75 are read.
    int start = writePosition.load (std::memory_order_acquire) - count;
    if (start < 0)
        start += capacity;
    const auto* ring = channelData (channel);
    for (int i = 0; i < count; ++i)
    {
        const int index = start + i;
        dest[i] = ring[index < capacity ? index : index - capacity].load (std::memory_order_relaxed);
    }
}
} // namespace Utility
