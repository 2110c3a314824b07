#pragma once

#include "Fifo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace tavrin
{
// Input or output levels for the editor's meters. The audio thread pushes every block into a
// peak ring and an RMS ring and advances a sample clock; a reading on the message thread takes
// the recent window from a ring and shows it through a linear smoother in dB that rises at once
// and falls over releaseTime of processed audio. The smoothers live on the reader's side and
// are advanced there by the clock, so nothing but atomics crosses the threads.
class LevelFeeds
{
public:
    static constexpr int peakWindow = 50;
    static constexpr int rmsWindow = 14400;
    static constexpr double releaseTime = 0.7;
    static constexpr float floorDb = -100.0f;

    LevelFeeds() = default;

    // Audio thread (prepareToPlay): rings of floor(sampleRate) + 1 samples, readings at floorDb.
    void prepare (double sampleRate, int numChannels);

    // Audio thread: advances the clock by the block length, then pushes the block into both rings.
    void push (const juce::AudioBuffer<float>& block) noexcept;

    // Message thread: level of a channel in dB; floorDb before prepare or for a channel not fed.
    float getPeakLevel (int channel);
    float getRmsLevel (int channel);

private:
    struct Rings
    {
        Rings (double sampleRate, int numChannels);

        const double sampleRate;
        const int releaseSamples;
        Utility::Fifo peakFeed, rmsFeed;
    };

    struct Reading
    {
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
        int64_t clock = 0;
    };

    float takeReading (bool peak, int channel);
    void restartReadings (Rings& rings);

    // Written by the audio thread. Rings are never freed before destruction, so a reader
    // holding an older pointer still reads valid memory.
    std::vector<std::unique_ptr<Rings>> allRings;
    std::atomic<Rings*> current { nullptr };
    std::atomic<uint32_t> generation { 0 };
    std::atomic<int64_t> clock { 0 };

    // Message thread only.
    Rings* readerRings = nullptr;
    uint32_t readerGeneration = 0;
    std::vector<Reading> peakReadings, rmsReadings;
    std::vector<float> readout;

    JUCE_DECLARE_NON_COPYABLE (LevelFeeds)
};
} // namespace tavrin
