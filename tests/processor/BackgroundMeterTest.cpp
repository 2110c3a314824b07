#include "ProcessorTestUtils.h"
#include "tests/model/ReferenceProgramme.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/resource.h>
#include <thread>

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
// middle restarts both meters alike; a block longer than the ring makes the offline writer wait
// for room.
TEST (BackgroundMeter, ReadoutsEqualTheMeterOnTheAudioThreadAfterEveryBlock)
{
    TavrinProcessor onAudioThread, inBackground;
    inBackground.placeMeterInBackground();
    for (auto* tp : { &onAudioThread, &inBackground })
        tp->prepare (48000.0, 1000, 2);

    test::ReferenceProgramme programme;
    std::vector<float> l[2], r[2];
    const int lengths[] = { 1, 64, 997, 480, 1000, 7, BackgroundMeter::kCapacity * 2 + 3 };
    constexpr int kLengths = (int) std::size (lengths);
    int blocks = 0;
    for (int64_t done = 0; done < 30 * 48000; ++blocks)
    {
        const int n = lengths[blocks % kLengths];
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

// Between blocks the meter thread sleeps: a stalled stream or a stopped transport costs next to no
// CPU (a thread polling every millisecond or two spends about 0.1 s here).
TEST (BackgroundMeter, IdleThreadDoesNotSpin)
{
    const auto cpuSeconds = [] {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6
             + (double) usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    };
    TavrinProcessor tp;
    tp.placeMeterInBackground();
    tp.prepare (48000.0, 512, 2);
    std::vector<float> l (512, 0.1f), r (512, -0.1f);
    tp.processStereo (l.data(), r.data(), 512);
    tp.waitForReadouts();

    const double before = cpuSeconds();
    std::this_thread::sleep_for (std::chrono::seconds (2));
    EXPECT_LT (cpuSeconds() - before, 0.05);
}
