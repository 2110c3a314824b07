/*
 * Stress test for concurrent access to one prepared processor: an audio thread, an automation
 * thread and a meter-polling thread run alongside the test's own thread, which acts as the message
 * thread. States and preset files are built before any thread starts. The threads share the
 * processor, the stop flag and atomic counters. The loop runs for a set time, then stop is set and
 * each thread is joined before the counts are checked for non-finite audio or meter values.
 */
#include "ProcessorTestUtils.h"
#include "processor/ExternalParameters.h"
#include "processor/StateIDs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tavrin;
using namespace tavrin::test;

namespace
{
constexpr int kBlock = 256;
// The message loop runs at least this long, and on past it until 20 blocks have been processed.
constexpr double kRunSeconds = 2.0;

juce::MemoryBlock savedState (TavrinQ7AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Every feed the editor polls, read the way its timers do.
struct MeterReadings
{
    // Plain int: each instance is written by one thread only and read after the joins.
    int nonFinite = 0;

    // Adds one for NaN or infinity, through the bool to int conversion.
    void check (float v) { nonFinite += ! std::isfinite (v); }

    void readLockFree (TavrinQ7AudioProcessor& p)
    {
        auto& tp = p.getTavrinProcessor();
        for (int k = 0; k < TavrinProcessor::meterCount; ++k)
        {
            check (tp.getGainReductionDb (k));
            check (tp.getMeterPeak (k));
        }
        const auto& r = tp.getReadouts();
        // These loads exist for the sanitizer; their values are not checked.
        juce::ignoreUnused (r.momentary.load(), r.shortTerm.load(), r.longTerm.load(), r.secondFlag.load());
        juce::ignoreUnused (tp.freezeGateState.load());
    }

    void readLevels (TavrinQ7AudioProcessor& p)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            check (p.getPeakLevel (ch));
            check (p.getRmsLevel (ch));
        }
    }
};
} // namespace

// The audio thread processes blocks without pause while a message thread restores states, loads
// presets, toggles bypass and the levels source and polls the meters, an automation thread
// writes parameters and a third thread polls the lock-free meter feeds. Run under
// ThreadSanitizer (TAVRIN_SANITIZE=thread) it must report no race; everywhere the audio stays
// finite.
TEST (ThreadSafety, AudioThreadAgainstStateLoadsAutomationAndMeters)
{
    auto p = makePreparedProcessor (kBlock);
    auto& manager = p->getPresetManager();

    // States and presets to cycle through, made before the threads start.
    setParameter (*p, "Drive", 30.0f);
    setParameter (*p, "CODEC", 2.0f);
    const auto stateA = savedState (*p);
    setParameter (*p, "Drive", 5.0f);
    setParameter (*p, "LUFS Target", -24.0f);
    p->state.state.setProperty (IDs::bypassToggle, true, nullptr);
    const auto stateB = savedState (*p);
    juce::MemoryBlock garbage (stateA);
    // XORs every seventh byte from offset 20, leaving the 8-byte envelope header intact so the
    // corrupt text lies past the header.
    for (size_t i = 20; i < garbage.getSize(); i += 7)
        garbage[i] = (char) (garbage[i] ^ 0x5a);
    const std::array<const juce::MemoryBlock*, 3> states { &stateA, &stateB, &garbage };

    const auto presetFolder = PresetManager::getDefaultDirectory();
    const auto userPreset = presetFolder.getChildFile ("ThreadUser" + PresetManager::extension);
    // One preset file in the default preset folder and a copy outside it, so loads from both
    // places are exercised.
    ASSERT_TRUE (p->state.copyState().createXml()->writeTo (userPreset));
    const auto elsewhere = juce::File::createTempFile ("").getParentDirectory().getNonexistentChildFile ("ThreadElsewhere", PresetManager::extension);
    ASSERT_TRUE (userPreset.copyFileTo (elsewhere));
    const auto factory = manager.getDefaultPresets();

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, nonFiniteBlocks { 0 };

    std::thread audio ([&] {
        auto buffer = noiseBuffer (2, kBlock, 0.3f, 3);
        const auto source = buffer;
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            // Refills the buffer from the same noise every block, so the processor never gets its
            // own previous output as input.
            buffer.makeCopyOf (source, true);
            p->processBlock (buffer, midi);
            // A block counts as non-finite when either channel's peak magnitude is NaN or
            // infinite.
            const bool finite = std::isfinite (buffer.getMagnitude (0, kBlock)) && std::isfinite (buffer.getMagnitude (1, kBlock));
            nonFiniteBlocks += ! finite;
            ++blocks;
        }
    });

    std::thread automation ([&] {
        juce::Random random (11);
        const auto& params = p->AudioProcessor::getParameters();
        while (! stop.load())
        {
            // A random parameter gets a random normalised value every 200 µs; the seed fixes the
            // sequence of writes, not their timing against the other threads.
            auto* param = params[random.nextInt (params.size())];
            param->setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    MeterReadings lockFreeReadings;
    std::thread meters ([&] {
        while (! stop.load())
        {
            lockFreeReadings.readLockFree (*p);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // This thread is the message thread.
    MeterReadings messageReadings;
    juce::Random random (5);
    int operations = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + kRunSeconds * 1000.0;
    // Both conditions hold the loop open, so a slow sanitized build still gets at least 20 audio
    // blocks in.
    while (juce::Time::getMillisecondCounterHiRes() < end || blocks.load() < 20)
    {
        // The six operations are taken in turn, one per pass.
        switch (operations++ % 6)
        {
            case 0:
            {
                const auto* state = states[(size_t) random.nextInt ((int) states.size())];
                p->setStateInformation (state->getData(), (int) state->getSize());
                break;
            }
            case 1: manager.loadDefaultPreset (factory[random.nextInt (factory.size())]); break;
            case 2: manager.loadPresetFromFile (random.nextBool() ? elsewhere : userPreset); break;
            case 3:
            {
                // Writes the flag and the tree property together, the same pairing a restore
                // produces.
                const bool bypass = ! p->bypassed.load();
                p->bypassed.store (bypass);
                p->state.state.setProperty (IDs::bypassToggle, bypass, nullptr);
                break;
            }
            case 4: p->toggleLevelsMeter (random.nextBool(), random.nextBool() ? processingTab : loudnessTab); break;
            // Saves state while the other threads run; the block is thrown away.
            default: { juce::MemoryBlock saved; p->getStateInformation (saved); } break;
        }
        messageReadings.readLevels (*p);
        messageReadings.readLockFree (*p);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1); // timers, as in a host
    }

    // Every thread is joined before the counters and readings are examined, so their final values
    // are complete.
    stop.store (true);
    audio.join();
    automation.join();
    meters.join();
    elsewhere.deleteFile();

    // The counts go into the test report to show how much work each run did.
    RecordProperty ("blocks", blocks.load());
    RecordProperty ("messageThreadOperations", operations);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
    EXPECT_EQ (messageReadings.nonFinite, 0);
    EXPECT_EQ (lockFreeReadings.nonFinite, 0);
}
