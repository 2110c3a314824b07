/*
 * Tests the metering feeds. The Fifo ring drops samples past its room and reads back the newest
 * ones across the wrap. LevelFeeds turns pushed blocks into peak and RMS decibel readings with a
 * -100 floor and a linear peak fall that advances only as audio is pushed. Further tests cover
 * readings taken while a player thread re-prepares at other rates, and the processor's -61
 * readings before prepare and in mono. They also cover the input/output levels toggle and its
 * stored state, and gain-reduction peaks in decibels with a -41 floor and 0 for silence or a bad
 * index.
 */
#include "ProcessorTestUtils.h"
#include "processor/Fifo.h"
#include "processor/LevelFeeds.h"
#include "processor/StateIDs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace tavrin;
using namespace tavrin::test;

namespace
{
// Sample i of channel ch is start + i + 1000·ch, so a value names its position and channel:
// ramp(2, 3, 9) holds 9, 10, 11 and 1009, 1010, 1011.
juce::AudioBuffer<float> ramp (int channels, int length, float start)
{
    juce::AudioBuffer<float> b (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            b.setSample (ch, i, start + (float) i + 1000.0f * (float) ch);
    return b;
}

std::vector<float> lastSamples (Utility::Fifo& fifo, int channel, int count)
{
    std::vector<float> out ((size_t) count);
    fifo.read (channel, count, out.data());
    return out;
}

// Full-scale 1 kHz sine on the left, silence on the right, at 48 kHz.
struct SineOnLeft
{
    void fill (juce::AudioBuffer<float>& block)
    {
        block.clear();
        // n carries on across calls, so consecutive blocks form one continuous sine.
        for (int i = 0; i < block.getNumSamples(); ++i, ++n)
            block.setSample (0, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) n / 48000.0));
    }
    int64_t n = 0;
};
} // namespace

TEST (Fifo, KeepsTheMostRecentSamplesAcrossTheWrap)
{
    // As the inline numbers show, the room a push may fill is the length minus the third argument:
    // 10 − 4 = 6 here, then 8 − 5 = 3 and 8 − 7 = 1 below.
    Utility::Fifo fifo (2, 10, 4);
    fifo.push (ramp (2, 5, 0.0f));
    fifo.push (ramp (2, 4, 5.0f)); // positions 5..8
    fifo.push (ramp (2, 3, 9.0f)); // room 6: 9 at position 9, then 10 and 11 wrap to 0 and 1
    // Writing starts at position 9 and three samples wrap the position to 2.
    EXPECT_EQ (fifo.getWritePosition(), 2);
    // A read returns the newest samples, ending just before the write position.
    EXPECT_EQ (lastSamples (fifo, 0, 4), (std::vector<float> { 8, 9, 10, 11 }));
    EXPECT_EQ (lastSamples (fifo, 1, 3), (std::vector<float> { 1009, 1010, 1011 }));
    // The read count matches the size of the most recent read, here 3.
    EXPECT_EQ (fifo.getReadCount(), 3);

    // A cleared block writes zeros.
    juce::AudioBuffer<float> silent (2, 2);
    silent.clear();
    fifo.push (silent);
    // The two zeros follow the 11 that was last written before them.
    EXPECT_EQ (lastSamples (fifo, 0, 3), (std::vector<float> { 11, 0, 0 }));
}

TEST (Fifo, BlockLongerThanTheRoomIsTruncated)
{
    Utility::Fifo fifo (1, 8, 5);
    fifo.push (ramp (1, 6, 1.0f)); // room 3: 1, 2, 3 stored, the rest dropped
    EXPECT_EQ (fifo.getWritePosition(), 3);
    EXPECT_EQ (lastSamples (fifo, 0, 3), (std::vector<float> { 1, 2, 3 }));

    // A fresh ring wanting its whole length minus one takes one sample per block.
    Utility::Fifo fresh (1, 8, 7);
    fresh.push (ramp (1, 4, 1.0f));
    EXPECT_EQ (fresh.getWritePosition(), 1);
}

TEST (LevelFeeds, SineReadsZeroPeakAndMinusThreeRmsAndSilenceTheFloor)
{
    auto p = makePreparedProcessor (512);
    SineOnLeft sine;
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    auto run = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            sine.fill (block);
            p->processBlock (block, midi);
        }
    };

    run (2);
    // The first readings set the windows the rings keep free.
    p->getPeakLevel (0);
    p->getRmsLevel (0);
    p->getPeakLevel (1);
    p->getRmsLevel (1);
    run (40);
    EXPECT_NEAR (p->getPeakLevel (0), 0.0f, 0.01f);
    // A full-scale sine has RMS 1/√2, and 20·log10(0.7071) ≈ -3.01 dB.
    EXPECT_NEAR (p->getRmsLevel (0), -3.01f, 0.02f);
    // The silent right channel reads exactly the -100 floor.
    EXPECT_EQ (p->getPeakLevel (1), -100.0f);
    EXPECT_EQ (p->getRmsLevel (1), -100.0f);
}

TEST (LevelFeeds, PeakFallsLinearlyToTheFloorOverPointSevenSecondsOfProcessedAudio)
{
    LevelFeeds feeds;
    feeds.prepare (48000.0, 2);
    SineOnLeft sine;
    juce::AudioBuffer<float> block (2, 480);
    for (int b = 0; b < 10; ++b)
    {
        sine.fill (block);
        feeds.push (block);
        // A reading follows every push, as a polling display would.
        feeds.getPeakLevel (0);
    }
    const float start = feeds.getPeakLevel (0);
    EXPECT_NEAR (start, 0.0f, 0.01f);

    block.clear();
    feeds.push (block);
    EXPECT_EQ (feeds.getPeakLevel (0), start); // the fall starts at this reading

    // Readings without new audio stand still.
    EXPECT_EQ (feeds.getPeakLevel (0), start);

    // 0.7 s × 48000 Hz = 33600 samples, so the loop runs for b = 1 to 70.
    constexpr int releaseSamples = 33600; // 0.7 s at 48 kHz
    for (int b = 1; b * 480 <= releaseSamples; ++b)
    {
        feeds.push (block);
        // The fall is linear in pushed samples; at b = 35 (16800 samples) and a start near 0 it
        // expects about -50.
        const float expected = start + (-100.0f - start) * (float) (b * 480) / (float) releaseSamples;
        ASSERT_NEAR (feeds.getPeakLevel (0), expected, 0.01f) << b;
    }
    EXPECT_EQ (feeds.getPeakLevel (0), -100.0f);

    // A louder reading rises at once.
    sine.fill (block);
    feeds.push (block);
    EXPECT_NEAR (feeds.getPeakLevel (0), 0.0f, 0.01f);
}

TEST (LevelFeeds, LowSampleRateShortensTheRmsWindowWithinTheRing)
{
    LevelFeeds feeds;
    // At 8 kHz a 1 kHz sine still has 8 samples per cycle, so its RMS stays -3.01 dB.
    feeds.prepare (8000.0, 2);
    juce::AudioBuffer<float> block (2, 256);
    int64_t n = 0;
    for (int b = 0; b < 100; ++b)
    {
        for (int i = 0; i < 256; ++i, ++n)
            block.setSample (0, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) n / 8000.0));
        block.clear (1, 0, 256);
        feeds.push (block);
        feeds.getRmsLevel (0);
    }
    EXPECT_NEAR (feeds.getRmsLevel (0), -3.01f, 0.05f);
}

TEST (LevelFeeds, ReadingsWhileThePlayerChangesRateStayInRange)
{
    LevelFeeds feeds;
    feeds.prepare (48000.0, 2);
    std::atomic<bool> done { false };
    std::atomic<bool> outOfRange { false };
    // The bounds take in the -100 floor and small overs; a NaN fails both comparisons and so
    // counts as out of range.
    std::thread reader ([&] {
        while (! done.load())
            for (int ch = 0; ch < 2; ++ch)
                for (float v : { feeds.getPeakLevel (ch), feeds.getRmsLevel (ch) })
                    if (! (v >= -100.0f && v <= 0.5f))
                        outOfRange.store (true);
    });

    auto block = noiseBuffer (2, 1024, 0.9f);
    const double rates[] = { 44100.0, 96000.0, 22050.0, 48000.0 };
    for (int round = 0; round < 40; ++round)
    {
        // Re-preparing at a new rate while the reader thread is polling exercises readings taken
        // across a change of rate.
        feeds.prepare (rates[round % 4], 2);
        for (int b = 0; b < 20; ++b)
            feeds.push (block);
    }
    done.store (true);
    reader.join();
    EXPECT_FALSE (outOfRange.load());
}

TEST (LevelFeeds, ProcessorReadingsBeforePrepareAndInMonoAreMinus61)
{
    TavrinQ7AudioProcessor unprepared;
    // Before prepare the processor reads -61, not the -100 floor of the feeds.
    EXPECT_EQ (unprepared.getPeakLevel (0), -61.0f);
    EXPECT_EQ (unprepared.getRmsLevel (1), -61.0f);

    TavrinQ7AudioProcessor mono;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    // The mono layout must be accepted, or the checks below would not test mono.
    ASSERT_TRUE (mono.setBusesLayout (layout));
    mono.prepareToPlay (48000.0, 256);
    auto block = noiseBuffer (1, 256);
    juce::MidiBuffer midi;
    mono.processBlock (block, midi);
    EXPECT_EQ (mono.getPeakLevel (0), -61.0f);
    EXPECT_EQ (mono.getRmsLevel (0), -61.0f);
}

TEST (LevelFeeds, ToggleMovesBothTabsToTheOutputAndStoresTheTabsChoice)
{
    auto p = makePreparedProcessor (512);
    setParameter (*p, "Master Out", -20.0f);
    auto tree = p->getValueTreeState().state;

    // The toggle is applied from the loudness tab; below it is cleared from the processing tab.
    p->toggleLevelsMeter (true, loudnessTab);
    EXPECT_TRUE (p->levelsShowOutput.load());
    // Turning the toggle on from the loudness tab sets levelsToggleB and clears levelsToggleA.
    EXPECT_TRUE ((bool) tree.getProperty (IDs::levelsToggleB));
    EXPECT_FALSE ((bool) tree.getProperty (IDs::levelsToggleA));

    SineOnLeft sine;
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    p->getPeakLevel (0);
    for (int b = 0; b < 100; ++b)
    {
        sine.fill (block);
        p->processBlock (block, midi);
        p->getPeakLevel (0);
    }
    // Master out -20 dB under a -1 dB ceiling: the output never comes near the input's 0 dB.
    EXPECT_LT (p->getPeakLevel (0), -19.0f);

    p->toggleLevelsMeter (false, processingTab);
    EXPECT_FALSE (p->levelsShowOutput.load());
    EXPECT_FALSE ((bool) tree.getProperty (IDs::levelsToggleA));
    // Turning the toggle off from the processing tab clears A but leaves B as it was.
    EXPECT_TRUE ((bool) tree.getProperty (IDs::levelsToggleB));
    sine.fill (block);
    p->processBlock (block, midi);
    // Back on the input, a single full-scale block reads 0 dB at once, because a louder reading
    // rises without delay.
    EXPECT_NEAR (p->getPeakLevel (0), 0.0f, 0.01f);
}

TEST (GainReductionReadings, PeaksInDecibelsWithAFloorOfMinus41)
{
    TavrinQ7AudioProcessor unprepared;
    EXPECT_EQ (unprepared.getTavrinProcessor().getGainReductionDb (0), 0.0f);

    auto p = makePreparedProcessor (64);
    auto& tp = p->getTavrinProcessor();
    EXPECT_EQ (tp.getGainReductionDb (0), 0.0f); // no block yet: no reduction

    // 0.5 gives -6.02 dB, 1.0 gives 0 and 0.02 gives -33.98. 0.001 (-60 dB) and 0.0089 (about
    // -41.01) are clamped to -41, and 0.0 also reads -41.
    const float peaks[] = { 0.5f, 0.001f, 1.0f, 0.0f, 0.0089f, 0.02f };
    for (int k = 0; k < 6; ++k)
        juce::FloatVectorOperations::fill (tp.grMeterBuffers[(size_t) k].getWritePointer (0), peaks[k], 64);
    tp.updateMeterPeaks();
    EXPECT_NEAR (tp.getGainReductionDb (0), -6.02f, 0.005f);
    EXPECT_EQ (tp.getGainReductionDb (1), -41.0f);
    EXPECT_EQ (tp.getGainReductionDb (2), 0.0f);
    EXPECT_EQ (tp.getGainReductionDb (3), -41.0f);
    EXPECT_EQ (tp.getGainReductionDb (4), -41.0f);
    EXPECT_NEAR (tp.getGainReductionDb (5), -33.98f, 0.005f);
    // Indices past the last meter or below zero read 0.
    EXPECT_EQ (tp.getGainReductionDb (6), 0.0f);
    EXPECT_EQ (tp.getGainReductionDb (-1), 0.0f);
}

// Until the first block the editor's feeds read what a first block of silence publishes: no gain
// reduction and no loudness (a full loudness bar at 0 LUFS before any audio was the fault).
TEST (GainReductionReadings, BeforeTheFirstBlockTheFeedsReadAsSilence)
{
    auto p = makePreparedProcessor (512);
    auto& tp = p->getTavrinProcessor();
    const auto& r = tp.getReadouts();
    for (int k = 0; k < TavrinProcessor::meterCount; ++k)
        EXPECT_EQ (tp.getGainReductionDb (k), 0.0f) << k;
    EXPECT_EQ (r.momentary.load(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (r.shortTerm.load(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (r.longTerm.load(), -std::numeric_limits<float>::infinity());

    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    p->processBlock (silence, midi);
    tp.waitForReadouts();
    for (int k = 0; k < TavrinProcessor::meterCount; ++k)
        EXPECT_EQ (tp.getGainReductionDb (k), 0.0f) << k;
    EXPECT_EQ (r.momentary.load(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (r.shortTerm.load(), -std::numeric_limits<float>::infinity());
    // After one block of silence the long-term reading only has to be at or below -80, not exactly
    // -inf.
    EXPECT_LE (r.longTerm.load(), -80.0f);
}
