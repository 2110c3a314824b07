#include "FlushDenormals.h"
#include "ControlSchedule.h"
#include "ReferenceProgramme.h"
#include "model/Tavrin7_TV6f.h"
#include "model/RootStep.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

// Whole-chain regression: 30 s of the reference programme through the root step, with the
// controls moved every 3.75 s, hashed bit for bit (output pair, meters, indicators and loudness
// readouts after every step), with denormals flushed as in the processor. Every change to the model must leave these hashes unchanged; a
// change of sound is a deliberate act that updates them. The hashes hold for this platform's
// libm (pow, log10, sqrt).
namespace
{
using namespace tavrin;

constexpr int64_t kSegmentSamples = 180000;   // 3.75 s
constexpr int kSegments = test::kControlSegments;

// 64-bit FNV-1a over the bytes of the values.
struct Fnv1a
{
    uint64_t h = 0xcbf29ce484222325ull;

    void add (const void* data, std::size_t size)
    {
        const auto* b = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ b[i]) * 0x100000001b3ull;
    }

    void add (double v) { add (&v, sizeof v); }
};

std::array<uint64_t, kSegments> renderHashes()
{
    const test::ScopedFlushDenormals flushDenormals;
    auto model = std::make_unique<Tavrin7_TV6f>();
    model->initialize();
    test::ReferenceProgramme programme;
    std::array<uint64_t, kSegments> hashes {};
    for (int segment = 0; segment < kSegments; ++segment)
    {
        test::applyControls (model->P, test::kControlSchedule[(std::size_t) segment]);
        Fnv1a hash;
        for (int64_t n = 0; n < kSegmentSamples; ++n)
        {
            const Stereo x = programme.next();
            rootStep (*model, x[0], x[1]);
            const ModelOutputs& out = model->out;
            hash.add (out.output[0]);
            hash.add (out.output[1]);
            for (double m : out.meterDb)
                hash.add (m);
            hash.add (&out.freezeGate, sizeof out.freezeGate);
            hash.add (&out.secondFlag, sizeof out.secondFlag);
            const LoudnessReadouts& r = model->outputMeter.readouts;
            hash.add (r.momentaryFrame.data(), sizeof r.momentaryFrame);
            hash.add (r.shortTermFrame.data(), sizeof r.shortTermFrame);
            hash.add (r.longTermReadout);
        }
        hashes[(std::size_t) segment] = hash.h;
    }
    return hashes;
}
} // namespace

TEST (ChainChecksum, ReferenceProgrammeRendersBitIdentically)
{
    constexpr std::array<uint64_t, kSegments> expected {{
        0x86fd0f2b154cd3f3ull, 0xd36122ca113056ceull, 0xd00ea6979423695eull, 0x2b250521855168aeull,
        0x39de2c6f54249279ull, 0xa2cf5fdc4dfb053full, 0xf121071c9851c671ull, 0xa579754a49613e59ull,
    }};
    const auto actual = renderHashes();
    for (int s = 0; s < kSegments; ++s)
    {
        // The state carries over, so everything after the first differing segment differs too.
        ASSERT_EQ (actual[(std::size_t) s], expected[(std::size_t) s])
            << "output differs from sample " << s * kSegmentSamples << " on (segment " << s << ", hash 0x" << std::hex
            << actual[(std::size_t) s] << ")";
    }
}
