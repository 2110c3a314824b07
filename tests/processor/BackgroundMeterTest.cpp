#include "ProcessorTestUtils.h"
#include "tests/model/ReferenceProgramme.h"

#include <gtest/gtest.h>

using namespace tavrin;

namespace
{
struct Published
{
    float momentary, shortTerm, longTerm;
    // -inf equals -inf; a NaN never shows in the readouts.
    bool operator== (const Published& o) const { return momentary == o.momentary && shortTerm == o.shortTerm && longTerm == o.longTerm; }
};

Published published (const TavrinProcessor& tp)
{
    tp.waitForReadouts();
    const auto& r = tp.getReadouts();
    return { r.momentary.load(), r.shortTerm.load(), r.longTerm.load() };
}
} // namespace

// The meter behind the audio thread sees every step in order: after each block, once it has caught
// up, the readouts are exactly those of the meter on the audio thread. Uneven block lengths put
// the window completions and the publishing steps everywhere within a block; a re-prepare in the
// middle restarts both meters alike.
TEST (BackgroundMeter, ReadoutsEqualTheMeterOnTheAudioThreadAfterEveryBlock)
{
    TavrinProcessor onAudioThread, inBackground;
    inBackground.placeMeterInBackground();
    for (auto* tp : { &onAudioThread, &inBackground })
        tp->prepare (48000.0, 1000, 2);

    test::ReferenceProgramme programme;
    std::vector<float> l[2], r[2];
    const int lengths[] = { 1, 64, 997, 480, 1000, 7 };
    int blocks = 0;
    for (int64_t done = 0; done < 30 * 48000; ++blocks)
    {
        const int n = lengths[blocks % 6];
        for (int k = 0; k < 2; ++k)
        {
            l[k].resize ((size_t) n);
            r[k].resize ((size_t) n);
        }
        for (int i = 0; i < n; ++i)
        {
            const Stereo x = programme.next();
            l[0][(size_t) i] = l[1][(size_t) i] = (float) x[0];
            r[0][(size_t) i] = r[1][(size_t) i] = (float) x[1];
        }
        onAudioThread.processStereo (l[0].data(), r[0].data(), n);
        inBackground.processStereo (l[1].data(), r[1].data(), n, true);
        done += n;

        ASSERT_EQ (l[0], l[1]) << "block " << blocks;
        ASSERT_EQ (r[0], r[1]) << "block " << blocks;
        const Published a = published (onAudioThread), b = published (inBackground);
        ASSERT_EQ (a, b) << "block " << blocks << ": " << a.momentary << " " << a.shortTerm << " " << a.longTerm
                         << " against " << b.momentary << " " << b.shortTerm << " " << b.longTerm;

        if (done >= 20 * 48000 && done - n < 20 * 48000)
            for (auto* tp : { &onAudioThread, &inBackground })
                tp->prepare (48000.0, 1000, 2);
    }
    EXPECT_TRUE (std::isfinite (published (inBackground).longTerm));
}
