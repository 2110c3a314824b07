#include "ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavrin::test;

namespace
{
enum class Mode { processing, ownBypass, hostBypass };

struct Case
{
    const char* name;
    float badValue;
    Mode mode;
};

constexpr int kBlock = 512;
constexpr int kLength = 16 * kBlock;

// Marks where the bad samples go: one lone sample on the left, a whole block on the right.
template <typename Write>
void forEachBadSample (Write&& write)
{
    write (0, 700);
    for (int i = 2 * kBlock; i < 3 * kBlock; ++i)
        write (1, i);
}

// Also counts level readings that are not finite.
juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, Mode mode, int& badReadings)
{
    auto p = makePreparedProcessor (kBlock);
    p->bypassed.store (mode == Mode::ownBypass);
    juce::MidiBuffer midi;
    return runBlocks (input, kBlock, [&] (juce::AudioBuffer<float>& b) {
        if (mode == Mode::hostBypass)
            p->processBlockBypassed (b, midi);
        else
            p->processBlock (b, midi);
        for (int ch = 0; ch < 2; ++ch)
            badReadings += ! std::isfinite (p->getPeakLevel (ch)) + ! std::isfinite (p->getRmsLevel (ch));
    });
}
} // namespace

// A NaN or infinite input sample counts as 0: the output is finite and identical to the run
// whose bad samples were 0, from the bad sample on.
TEST (NonFiniteInput, BadSamplesActAsSilence)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "NaN, processing", nan, Mode::processing },
        { "+inf, processing", inf, Mode::processing },
        { "-inf, processing", -inf, Mode::processing },
        { "NaN, own bypass", nan, Mode::ownBypass },
        { "+inf, own bypass", inf, Mode::ownBypass },
        { "NaN, host bypass", nan, Mode::hostBypass },
        { "-inf, host bypass", -inf, Mode::hostBypass },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto clean = noiseBuffer (2, kLength);
        forEachBadSample ([&] (int ch, int i) { clean.setSample (ch, i, 0.0f); });
        auto hostile = clean;
        forEachBadSample ([&] (int ch, int i) { hostile.setSample (ch, i, c.badValue); });

        int badReadings = 0;
        const auto expected = render (clean, c.mode, badReadings);
        const auto actual = render (hostile, c.mode, badReadings);
        EXPECT_EQ (badReadings, 0);
        int mismatches = 0, nonFinite = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kLength; ++i)
            {
                mismatches += actual.getSample (ch, i) != expected.getSample (ch, i);
                nonFinite += ! std::isfinite (actual.getSample (ch, i));
            }
        EXPECT_EQ (nonFinite, 0);
        EXPECT_EQ (mismatches, 0);
    }
}
