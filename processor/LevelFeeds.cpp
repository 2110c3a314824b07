/*
 * Turns pushed audio blocks into smoothed dB meter readings. prepare reuses or creates a Rings
 * entry for the rate and channel count, publishes it through current and then bumps generation.
 * push writes each block into both rings of whatever Rings is current. On the message thread,
 * takeReading rebuilds its per-channel smoothers when it sees a new pointer or generation. It then
 * advances the smoothers by the audio elapsed on the shared clock, reads the window and lets the
 * smoother hold falling values.
 */
#include "LevelFeeds.h"

#include <cmath>

namespace tavrin
{
namespace
{
// One second of samples plus one, so a window of floor(sampleRate) fits; 44100.0 gives 44101.
int ringCapacity (double sampleRate)
{
    return (int) std::floor (sampleRate) + 1;
}

// A zero or negative level goes straight to floorDb because log10 would not be finite; 0.5 gives
// about -6.02 dB, and 1e-6 gives -120, which is clamped to -100.
float toDecibels (double level)
{
    return level > 0.0 ? std::max ((float) (20.0 * std::log10 (level)), LevelFeeds::floorDb) : LevelFeeds::floorDb;
}
} // namespace

// releaseSamples is the release time in samples, e.g. 0.7 * 48000 = 33600.
LevelFeeds::Rings::Rings (double rate, int numChannels)
    : sampleRate (rate),
      releaseSamples ((int) std::floor (releaseTime * rate)),
      peakFeed (numChannels, ringCapacity (rate), (int) std::floor (rate)),
      rmsFeed (numChannels, ringCapacity (rate), (int) std::floor (rate))
{
}

void LevelFeeds::prepare (double sampleRate, int numChannels)
{
    Rings* rings = nullptr;
    // Looks for rings made earlier for the same rate and channel count, so a re-prepare does not
    // allocate again.
    for (auto& r : allRings)
        if (r->sampleRate == sampleRate && r->peakFeed.getNumChannels() == numChannels)
            rings = r.get();

    if (rings == nullptr)
    {
        // Rings are only appended, never removed, so a pointer the reader already holds stays
        // valid.
        allRings.push_back (std::make_unique<Rings> (sampleRate, numChannels));
        rings = allRings.back().get();
    }
    else
    {
        // Reused rings are emptied so the meters do not show audio from before the re-prepare.
        rings->peakFeed.reset ((int) std::floor (sampleRate));
        rings->rmsFeed.reset ((int) std::floor (sampleRate));
    }

    current.store (rings, std::memory_order_release);
    // The release increment orders the pointer store before it, so a reader that loads generation
    // first with acquire sees the new rings no later than the new generation.
    generation.fetch_add (1, std::memory_order_release);
}

void LevelFeeds::push (const juce::AudioBuffer<float>& block) noexcept
{
    auto* rings = current.load (std::memory_order_relaxed);
    if (rings == nullptr)
        return;
    // The clock counts every pushed sample, so the reader can tell how much audio passed between
    // two readings.
    clock.fetch_add (block.getNumSamples(), std::memory_order_relaxed);
    rings->peakFeed.push (block);
    rings->rmsFeed.push (block);
}

float LevelFeeds::getPeakLevel (int channel)
{
    return takeReading (true, channel);
}

float LevelFeeds::getRmsLevel (int channel)
{
    return takeReading (false, channel);
}

void LevelFeeds::restartReadings (Rings& rings)
{
    // Snaps every smoother to floorDb with a ramp of releaseSamples and sets each clock to now, so
    // the first catch-up skips nothing.
    const auto channels = (size_t) rings.peakFeed.getNumChannels();
    const auto now = clock.load();
    for (auto* readings : { &peakReadings, &rmsReadings })
    {
        readings->assign (channels, Reading {});
        for (auto& r : *readings)
        {
            r.smoother.reset (rings.releaseSamples);
            r.smoother.setCurrentAndTargetValue (floorDb);
            r.clock = now;
        }
    }
    readout.assign ((size_t) rings.peakFeed.getCapacity(), 0.0f);
}

float LevelFeeds::takeReading (bool peak, int channel)
{
    const auto gen = generation.load (std::memory_order_acquire);
    auto* rings = current.load (std::memory_order_acquire);
    if (rings == nullptr)
        return floorDb;
    // Generation is compared too, because a re-prepare with the same rate and channel count keeps
    // the same Rings pointer.
    if (rings != readerRings || gen != readerGeneration)
    {
        readerRings = rings;
        readerGeneration = gen;
        restartReadings (*rings);
    }
    if (channel < 0 || channel >= rings->peakFeed.getNumChannels())
        return floorDb;

    auto& feed = peak ? rings->peakFeed : rings->rmsFeed;
    auto& reading = (peak ? peakReadings : rmsReadings)[(size_t) channel];

    // Catch up with the audio processed since this channel's last reading.
    const auto now = clock.load();
    // Skipping more than the ramp length changes nothing, so elapsed is capped, which also keeps
    // the int cast in range after a long pause.
    const auto elapsed = std::min<int64_t> (now - reading.clock, rings->releaseSamples);
    reading.clock = now;
    if (elapsed > 0)
        reading.smoother.skip ((int) elapsed);

    // Below the sample rate of the window's length the window shrinks to half the ring.
    const int wanted = peak ? peakWindow : rmsWindow;
    // At 8 kHz the RMS window of 14400 does not fit the 8001-sample ring, so it becomes 4000.
    const int window = wanted < feed.getCapacity() ? wanted : feed.getCapacity() / 2;
    if (window < 1)
        return floorDb;
    feed.read (channel, window, readout.data());

    double level = 0.0;
    if (peak)
    {
        for (int i = 0; i < window; ++i)
            level = std::max (level, (double) std::abs (readout[(size_t) i]));
    }
    else
    {
        double sum = 0.0;
        for (int i = 0; i < window; ++i)
            sum += (double) readout[(size_t) i] * (double) readout[(size_t) i];
        level = std::sqrt (sum / window);
    }
    const float x = toDecibels (level);

    auto& s = reading.smoother;
    // A falling level ramps linearly down toward x and the smoothed value is shown; an equal or
    // higher level jumps at once and ends any ramp.
    if (x < s.getCurrentValue())
    {
        s.setTargetValue (x);
        return s.getCurrentValue();
    }
    s.setCurrentAndTargetValue (x);
    return x;
}
} // namespace tavrin
