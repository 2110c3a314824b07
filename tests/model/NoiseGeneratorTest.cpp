/*
 * Tests the uniform noise generator: how a seed folds into a state word, and its multiplicative
 * congruential step. It also checks the model's five noise generators after initialize() and how
 * the rate counters wrap.
 */
#include "model/Tavrin7_TV6f.h"

#include <gtest/gtest.h>

#include <limits>

#include <memory>

using namespace tavrin;

TEST (UniformNoise, ZeroSeedStartsFromFixedStateWord)
{
    // Zero, NaN and infinity all fold to the same starting word.
    EXPECT_EQ (UniformNoise::seedToState (0.0), 1144108930u);
    EXPECT_EQ (UniformNoise::seedToState (std::numeric_limits<double>::quiet_NaN()), 1144108930u);
    EXPECT_EQ (UniformNoise::seedToState (std::numeric_limits<double>::infinity()), 1144108930u);

    UniformNoise n;
    n.seed (0.0);
    // One step of 16807 * 1144108930 mod (2^31 - 1).
    const auto expectedWord = static_cast<uint32_t> ((16807ull * 1144108930ull) % 2147483647ull);
    EXPECT_EQ (n.state(), expectedWord);
    EXPECT_DOUBLE_EQ (n.value(), expectedWord * 4.656612875245797e-10 * 2.0 - 1.0);
}

TEST (UniformNoise, MatchesDirectModularArithmeticAndStaysInRange)
{
    UniformNoise n;
    n.seed (12345.0);
    // The reference starts from the generator's own state, so only the recurrence is compared, not
    // the seed folding.
    uint64_t reference = n.state();
    for (int i = 0; i < 100000; ++i)
    {
        const double v = n.advance();
        // The product is taken in 64 bits, since 16807 times a word below 2^31 does not fit in 32
        // bits.
        reference = (reference * 16807ull) % 2147483647ull;
        ASSERT_EQ (n.state(), reference);
        ASSERT_GE (v, -1.0);
        ASSERT_LE (v, 1.0);
    }
}

TEST (UniformNoise, SeedWordFolding)
{
    // s = 1: t = 0 + 0 + 65536 * 1
    EXPECT_EQ (UniformNoise::seedToState (1.0), 65536u);
    // Fractions are floored; negatives wrap to 2^32 - |s| before folding.
    EXPECT_EQ (UniformNoise::seedToState (1.9), 65536u);
    // The all-ones word is -1.0 wrapped to 2^32 - 1.
    const uint32_t w = 0xFFFFFFFFu; // -1
    const uint32_t t = (w >> 16) + (w & 0x8000u) + 65536u * (w + (w & 0x8000u));
    // The folded word is capped at 2147483646 when it reaches or passes that value.
    EXPECT_EQ (UniformNoise::seedToState (-1.0), t >= 2147483646u ? 2147483646u : t);
}

TEST (Model, FiveGeneratorsShareOneSequenceAfterInitialize)
{
    auto model = std::make_unique<Tavrin7_TV6f>();
    model->initialize();
    for (auto& g : model->noise)
        EXPECT_EQ (g.value(), model->noise[0].value());
    // A nonzero value rules out the generators agreeing only because every one of them is zero.
    EXPECT_NE (model->noise[0].value(), 0.0);
}

TEST (RateCounters, WrapAtTheirPeriods)
{
    RateCounters c;
    for (int i = 0; i < 102400; ++i)
    {
        ASSERT_EQ (c.tick2, i % 2);
        ASSERT_EQ (c.tick1024, i % 1024);
        ASSERT_EQ (c.tick102400, i);
        c.advance();
    }
    // After 102400 advances the longest counter has wrapped to 0, while sampleCounter keeps
    // counting.
    EXPECT_EQ (c.tick102400, 0);
    EXPECT_EQ (c.sampleCounter, 102400);

    // sampleCounter wraps from the int32 maximum to the minimum rather than saturating.
    c.sampleCounter = std::numeric_limits<int32_t>::max();
    c.advance();
    EXPECT_EQ (c.sampleCounter, std::numeric_limits<int32_t>::min());
}
