#include "model/readouts/LongTermLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace tavrin;

namespace
{
// The long-term chain computed the straightforward way: on every frame tick copy the frame out
// of the ring, square it, and feed all of it through a sliding mean that keeps a running sum and
// rebuilds its stored values into suffix sums whenever they are full.
template <int FrameLength, int Hop, int MeanLength>
class UnspreadLongTermLevel
{
    static constexpr int kCapacity = 2 * FrameLength;

public:
    void initialize()
    {
        ring.assign (kCapacity, 0.0);
        writeIndex = FrameLength;
        readIndex = FrameLength - Hop;
        fillCount = FrameLength;
        meanSetUp = false;
    }

    void step (double heldLevel, int tick)
    {
        ring[static_cast<size_t> (writeIndex)] = heldLevel;
        writeIndex = (writeIndex + 1) % kCapacity;
        if (fillCount >= kCapacity)
        {
            readIndex = (readIndex + fillCount + 1 - kCapacity) % kCapacity;
            fillCount = kCapacity;
        }
        else
        {
            ++fillCount;
        }
        if (tick != 0)
            return;

        const int start = ((readIndex - (FrameLength - Hop)) % kCapacity + kCapacity) % kCapacity;
        for (int i = 0; i < FrameLength; ++i)
            frame[static_cast<size_t> (i)] = ring[static_cast<size_t> ((start + i) % kCapacity)];
        readIndex = (readIndex + Hop) % kCapacity;
        fillCount -= Hop;

        for (int i = 0; i < FrameLength; ++i)
            squares[static_cast<size_t> (i)] = frame[static_cast<size_t> (i)] * frame[static_cast<size_t> (i)];

        if (! meanSetUp)
        {
            runningSum = 0.0;
            stored.assign (MeanLength, 0.0);   // positions 1 ... MeanLength - 1
            position = 1;
            countdown = FrameLength - 1;
            meanSetUp = true;
        }
        double mean = 0.0;
        for (const double x : squares)
        {
            runningSum += x;
            double windowSum = 0.0;
            if (countdown == 0)
                windowSum = runningSum + stored[static_cast<size_t> (position)];
            stored[static_cast<size_t> (position)] = x;
            if (position == MeanLength - 1)
            {
                for (int k = MeanLength - 2; k >= 1; --k)
                    stored[static_cast<size_t> (k)] += stored[static_cast<size_t> (k + 1)];
                runningSum = 0.0;
                position = 1;
            }
            else
            {
                ++position;
            }
            if (countdown == 0)
                mean = windowSum / MeanLength;
            countdown = countdown > 0 ? countdown - 1 : FrameLength - 1;
        }
        longRms = std::sqrt (mean);
    }

    double longRms = 0.0;

private:
    std::vector<double> ring, stored;
    std::vector<double> frame = std::vector<double> (FrameLength);
    std::vector<double> squares = std::vector<double> (FrameLength);
    int writeIndex = 0, readIndex = 0, fillCount = 0;
    bool meanSetUp = false;
    double runningSum = 0.0;
    int position = 1, countdown = 0;
};

// Gated levels as the gate produces them: held for a while, then a new value, now and then 0.
class HeldLevels
{
public:
    explicit HeldLevels (unsigned seed) : rng (seed) {}

    double next()
    {
        const double u = unit (rng);
        if (u < 0.85)
            return level;
        if (u < 0.87)
            return level = 0.0;
        return level = std::pow (10.0, -4.0 * unit (rng));   // -80 ... 0 dB
    }

private:
    std::mt19937 rng;
    std::uniform_real_distribution<double> unit { 0.0, 1.0 };
    double level = 0.0;
};

bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

// Runs both forms on the same levels, from a tick phase, re-initialising both at the given steps
// (the tick keeps running, as the model's counters do), and requires bit-identical longRms on
// every step.
template <int FrameLength, int Hop, int MeanLength>
void expectSpreadMatchesUnspread (long steps, int startTick, std::vector<long> reinitialiseAt, unsigned seed)
{
    auto spread = std::make_unique<LongTermLevel<FrameLength, Hop, MeanLength>>();
    UnspreadLongTermLevel<FrameLength, Hop, MeanLength> reference;
    spread->initialize();
    reference.initialize();

    HeldLevels levels (seed);
    int tick = startTick;
    for (long n = 0; n < steps; ++n)
    {
        for (const long r : reinitialiseAt)
        {
            if (r == n)
            {
                spread->initialize();
                reference.initialize();
            }
        }
        const double held = levels.next();
        spread->step (held, tick);
        reference.step (held, tick);
        ASSERT_TRUE (sameBits (spread->longRms, reference.longRms))
            << "step " << n << ": " << spread->longRms << " vs " << reference.longRms;
        tick = tick + 1 == Hop ? 0 : tick + 1;
    }
}
} // namespace

// Small geometries with the same proportions run through every relation between frame ends and
// suffix rebuilds (including a rebuild one input before a frame end) in a few thousand frames.
TEST (LongTermLevel, SpreadWorkGivesExactlyTheUnspreadValuesInSmallGeometries)
{
    expectSpreadMatchesUnspread<12, 3, 20> (40000, 0, { 17000 }, 1u);
    expectSpreadMatchesUnspread<12, 3, 20> (40000, 2, { 9001, 9002, 30000 }, 2u);
    expectSpreadMatchesUnspread<16, 4, 19> (60000, 1, { 33333 }, 3u);
    expectSpreadMatchesUnspread<8, 2, 14> (30000, 0, {}, 4u);
    expectSpreadMatchesUnspread<40, 10, 50> (200000, 7, { 123457 }, 5u);
}

TEST (LongTermLevel, SpreadWorkGivesExactlyTheUnspreadValuesAtFullSize)
{
    // In phase as after construction, then re-initialised off phase.
    expectSpreadMatchesUnspread<409600, 102400, 409650> (7 * 102400 + 5, 0, { 4 * 102400 + 31337 }, 6u);
}

TEST (LongTermLevel, SteadyLevelGivesThatLevelOnceTheWindowIsFull)
{
    auto chain = std::make_unique<LongTermLevel<409600, 102400, 409650>>();
    chain->initialize();
    const double level = std::pow (10.0, -0.8);   // -16 LUFS
    int tick = 0;
    for (long n = 0; n <= 5 * 102400; ++n, tick = tick + 1 == 102400 ? 0 : tick + 1)
    {
        chain->step (level, tick);
        if (n == 3 * 102400)   // the window still reaches back into the initial zeros
            EXPECT_LT (chain->longRms, level * 0.9);
        if (n >= 4 * 102400)   // frame 4 is the first without them
            ASSERT_NEAR (chain->longRms, level, level * 1e-11) << n;   // rounding of 409650 additions
    }
}
