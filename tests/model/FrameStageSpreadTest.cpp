/*
 * Drives a FrameStage and a local reference stage with identical input and tick values, step by
 * step, and stops at the first step where their stereo outputs differ in any bit. The reference
 * keeps a 2048-sample ring buffer per channel and filters one 1024-sample frame through a
 * five-section cascade only when the tick is 0. It then plays that filtered frame out one sample
 * per step. Both stages are initialised together, or not at all for one pattern, so they start
 * from matching state.
 */
#include "model/stages/FrameStage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

// The frame stage filters each frame ahead, while it arrives. This checks it bit for bit against
// the stage as first written, which filters the whole frame on its tick, over regular and
// irregular tick sequences, resets at every phase, buffer shortages and overflows.
namespace
{
using namespace tavrin;

// The stage filtering the whole frame at tick 0 (same frame filter).
class WholeFrameStage
{
public:
    // Leaves readIndex, playIndex and the filter states untouched, so the cascade keeps ringing
    // across a reinitialisation; setting writeIndex and fillCount to kFrame counts kFrame zero
    // samples as unread ahead of the first new sample.
    void initialize()
    {
        for (auto& channel : buffer)
            channel.fill (0.0);
        for (auto& channel : playOut)
            channel.fill (0.0);
        writeIndex = kFrame;
        fillCount = kFrame;
    }

    void process (const Stereo& x, int32_t tick)
    {
        for (std::size_t c = 0; c < kChannels; ++c)
            buffer[c][(std::size_t) writeIndex] = x[c];
        writeIndex = writeIndex + 1 == kBuffer ? 0 : writeIndex + 1;
        // When the buffer would hold more than kBuffer unread samples the oldest are overwritten,
        // so readIndex skips past them: with fillCount at 2048, one more write moves readIndex on
        // by one.
        if (fillCount + 1 > kBuffer)
        {
            readIndex = wrapped (readIndex + fillCount + 1 - kBuffer);
            fillCount = kBuffer;
        }
        else
            ++fillCount;

        // Between frames the stored filtered samples play out one per step; playIndex stops at
        // kFrame - 1, so a gap longer than a frame repeats the last sample.
        if (tick != 0)
        {
            output = { playOut[0][(std::size_t) playIndex], playOut[1][(std::size_t) playIndex] };
            if (playIndex < kFrame - 1)
                ++playIndex;
            return;
        }
        // Ticks of 0 closer than a frame apart leave fewer than kFrame unread samples; readIndex
        // then steps back by the shortfall so the frame ends at the newest sample, e.g. 300 unread
        // moves it back 724.
        if (fillCount < kFrame)
        {
            readIndex = wrapped (readIndex - (kFrame - fillCount));
            fillCount = 0;
        }
        else
            fillCount -= kFrame;
        for (std::size_t c = 0; c < kChannels; ++c)
            for (int32_t n = 0; n < kFrame; ++n)
                playOut[c][(std::size_t) n] = filter.processLane (kLowPass, c, buffer[c][(std::size_t) wrapped (readIndex + n)]);
        readIndex = wrapped (readIndex + kFrame);
        output = { playOut[0][0], playOut[1][0] };
        playIndex = 1;
    }

    Stereo output {};

private:
    static constexpr int32_t kFrame = 1024, kBuffer = 2048;
    // Maps any index, negative ones included, into 0..kBuffer-1: -724 gives ((-724 % 2048) + 2048)
    // % 2048 = 1324.
    static int32_t wrapped (int32_t i) { return ((i % kBuffer) + kBuffer) % kBuffer; }
    static constexpr std::array<Df2Coefficients, 5> kLowPass {
        Df2Coefficients::elliptic (1.1293148479766042, -1.6565690549473893, -0.9315348565875387, 1.8211918177080553),
        Df2Coefficients::elliptic (1.456064060611533, -1.5072808393528254, -0.8289661611149121, 1.8650957472634244),
        Df2Coefficients::elliptic (2.3350630015757248, -1.1473782446286567, -0.5876158000774155, 1.931753431285701),
        Df2Coefficients::elliptic (7.653562817241264, -0.47762790457580295, -0.14041443020964586, 1.9906615701050863),
        Df2Coefficients::elliptic (0.007490269426569382, -1.7213390519164857, -0.9815248471560923, 1.8015590411785674),
    };

    std::array<std::array<double, kBuffer>, kChannels> buffer {};
    std::array<std::array<double, kFrame>, kChannels> playOut {};
    int32_t writeIndex = 0, fillCount = 0, readIndex = 0, playIndex = 0;
    Df2Cascade<5> filter;
};

// memcmp compares the representations, so a NaN matches a NaN with the same bits while +0 and -0
// differ, unlike ==.
bool sameBits (const Stereo& a, const Stereo& b) { return std::memcmp (a.data(), b.data(), sizeof a) == 0; }

struct Lcg
{
    uint32_t s = 12345u;
    uint32_t next() { return s = s * 1664525u + 1013904223u; }
    double signal() { return (double) (int32_t) next() / 2147483648.0; }
};
} // namespace

TEST (FrameStageSpread, MatchesWholeFrameFilteringForEveryTickPattern)
{
    enum Pattern { regular, resetsAtRandomPhases, irregularTicks, longGapsAndBursts, neverInitialised };
    for (Pattern pattern : { regular, resetsAtRandomPhases, irregularTicks, longGapsAndBursts, neverInitialised })
    {
        auto spread = std::make_unique<FrameStage>();
        auto whole = std::make_unique<WholeFrameStage>();
        if (pattern != neverInitialised)
        {
            spread->initialize();
            whole->initialize();
        }
        Lcg random;
        // Where the counter just counts up, starting at 517 puts the first frame at step 507
        // instead of step 0.
        int32_t tick = pattern == regular ? 0 : 517;
        for (int n = 0; n < 40000; ++n)
        {
            if (pattern == resetsAtRandomPhases && random.next() % 3000 == 0)
            {
                spread->initialize();
                whole->initialize();
            }
            const Stereo x { random.signal(), 0.5 * random.signal() };
            spread->process (x, tick);
            whole->process (x, tick);
            ASSERT_TRUE (sameBits (spread->output, whole->output)) << "pattern " << pattern << ", step " << n;

            switch (pattern)
            {
                // Tick 0 comes about once in 700 steps, so gaps between frames vary widely, often
                // exceeding a frame and sometimes the whole buffer.
                case irregularTicks: tick = random.next() % 700 == 0 ? 0 : (int32_t) (1 + random.next() % 1023); break;
                // Blocks of 5000 steps alternate: in even blocks the tick runs 1..1023 and never
                // reaches 0, so no frame is taken and the buffer overflows; in odd blocks every
                // third step is a frame, so frames keep running short.
                case longGapsAndBursts: tick = (n / 5000) % 2 == 0 ? 1 + n % 1023 : (n % 3 == 0 ? 0 : 5); break;
                default: tick = tick == 1023 ? 0 : tick + 1; break;
            }
        }
    }
}
