#include "FlushDenormals.h"
#include "ReferenceProgramme.h"
#include "model/RootStep.h"
#include "model/Tavrin7_TV6f.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace tavrin;

namespace
{
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// The reference programme through one model a step at a time and through another in blocks of
// the given lengths (cycled): every output, meter value and meter feed must be the same bits,
// the block's front having run ahead of the rest of its steps.
template <class Model>
void expectBlocksMatchSteps (const std::vector<int>& lengths, int64_t steps)
{
    const test::ScopedFlushDenormals flush;
    auto stepped = std::make_unique<Model>();
    auto blocked = std::make_unique<Model>();
    stepped->initialize();
    blocked->initialize();
    test::ReferenceProgramme programme;
    std::vector<Stereo> input;
    BlockSteps results;

    int64_t done = 0;
    for (std::size_t b = 0; done < steps; ++b)
    {
        const int n = lengths[b % lengths.size()];
        input.resize ((std::size_t) n);
        for (auto& x : input)
            x = programme.next();
        coreBlock (*blocked, input.data(), n, results);
        for (int i = 0; i < n; ++i, ++done)
        {
            const MeterFeed feed = coreStep (*stepped, input[(std::size_t) i][0], input[(std::size_t) i][1]);
            const MeterFeed& got = results.feeds[(std::size_t) i];
            for (std::size_t c = 0; c < kChannels; ++c)
                ASSERT_TRUE (sameBits (feed.output[c], got.output[c])) << "step " << done << " channel " << c;
            ASSERT_TRUE (sameBits (feed.targetGain, got.targetGain)) << "step " << done;
            ASSERT_EQ (feed.counters.sampleCounter, got.counters.sampleCounter);
            ASSERT_EQ (feed.counters.tick102400, got.counters.tick102400);
            for (std::size_t k = 0; k < (std::size_t) kMeterCount; ++k)
                ASSERT_TRUE (sameBits (stepped->out.meterDb[k], results.meterDb[(std::size_t) i][k])) << "step " << done;
        }
        ASSERT_EQ (stepped->out.freezeGate, blocked->out.freezeGate);
        ASSERT_EQ (stepped->out.secondFlag, blocked->out.secondFlag);
    }
}
} // namespace

// Every scene of the programme (25 s), with block lengths that put block edges everywhere in the
// frame stage's 1024-step frames.
TEST (BlockSteps, FastModelInBlocksGivesTheSameBitsAsStepByStep)
{
    expectBlocksMatchSteps<FastTavrin7_TV6f> ({ 64, 1, 37, 64, 63, 2 }, 25 * 48000);
}

TEST (BlockSteps, ExactModelInBlocksGivesTheSameBitsAsStepByStep)
{
    expectBlocksMatchSteps<Tavrin7_TV6f> ({ 64, 5, 64, 17 }, 25 * 48000);
}
