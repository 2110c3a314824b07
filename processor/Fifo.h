#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

namespace Utility
{
// Ring of recent samples with one writer (audio thread) and one reader (message thread).
// The reader says how many recent samples it wants; a push keeps that many unread samples
// out of reach and drops what does not fit. Samples are relaxed atomics, so a reading may
// mix two blocks but never sees a torn value.
class Fifo
{
public:
    Fifo (int numChannels, int capacity, int initialReadCount);

    int getNumChannels() const noexcept { return numChannels; }
    int getCapacity() const noexcept { return capacity; }

    // Audio thread. Writes zeros for a block marked clear.
    void push (const juce::AudioBuffer<float>& block) noexcept;

    // Audio thread: empty ring, write position 0, the given read count.
    void reset (int readCount) noexcept;

    // Message thread: copies the last `count` samples of `channel`, oldest first, into dest.
    // count must be 1..capacity.
    void read (int channel, int count, float* dest) noexcept;

    int getReadCount() const noexcept { return readCount.load(); }
    int getWritePosition() const noexcept { return writePosition.load(); }

private:
    std::atomic<float>* channelData (int channel) noexcept { return samples.get() + (size_t) channel * (size_t) capacity; }

    const int numChannels;
    const int capacity;
    std::atomic<int> readCount;
    std::atomic<int> writePosition { 0 };
    std::unique_ptr<std::atomic<float>[]> samples;
};
} // namespace Utility
