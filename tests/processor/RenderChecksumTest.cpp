#include "ProcessorTestUtils.h"
#include "tests/model/ReferenceProgramme.h"

#include <gtest/gtest.h>

#include <cstring>

// Whole-processor regression: 12 s of the reference programme through processBlock (exact model), with
// parameters moved on 4096-sample boundaries, hashed bit for bit: the output samples, and the
// meter peaks and readouts as published after every block. The output must not depend on the
// block size, and no hash may move unless the sound or the meters are changed on purpose.
namespace
{
using namespace tavrin;
using namespace tavrin::test;

constexpr int kLength = 12 * 48000;

struct ParameterChange
{
    int sample;   // a multiple of 4096, so every block size below meets it on a block boundary
    const char* id;
    float value;
};

const ParameterChange kChanges[] = {
    { 4096 * 20, "Drive", 32.0f },
    { 4096 * 40, "CODEC", 2.0f },
    { 4096 * 40, "LUFS Target", -23.0f },
    { 4096 * 60, "Density", 100.0f },
    { 4096 * 60, "Lows", 4.5f },
    { 4096 * 80, "True Peak dBFS", -2.0f },
    { 4096 * 80, "Freeze Gate Threshold", -30.0f },
    { 4096 * 100, "Master Out", -6.0f },
    { 4096 * 100, "CODEC", 0.0f },
};

juce::AudioBuffer<float> programme()
{
    ReferenceProgramme source;
    juce::AudioBuffer<float> b (2, kLength);
    for (int n = 0; n < kLength; ++n)
    {
        const Stereo x = source.next();
        b.setSample (0, n, (float) x[0]);
        b.setSample (1, n, (float) x[1]);
    }
    return b;
}

void addFloat (uint64_t& h, float v)
{
    uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    for (int byte = 0; byte < 4; ++byte)
        h = (h ^ ((bits >> (8 * byte)) & 0xffu)) * 0x100000001b3ull;
}

struct Hashes
{
    uint64_t audio = 0xcbf29ce484222325ull;    // FNV-1a of the output samples
    uint64_t meters = 0xcbf29ce484222325ull;   // of the meter peaks and readouts after every block
};

Hashes renderHashes (const juce::AudioBuffer<float>& input, int blockSize)
{
    auto p = makePreparedProcessor (blockSize, 48000.0, TavrinProcessor::ModelPath::exact);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, blockSize);
    Hashes h;
    for (int start = 0; start < kLength; start += blockSize)
    {
        for (const auto& c : kChanges)
            if (c.sample == start)
                setParameter (*p, c.id, c.value);
        const int n = std::min (blockSize, kLength - start);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        p->processBlock (block, midi);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                addFloat (h.audio, block.getSample (ch, i));

        const auto& tp = p->getTavrinProcessor();
        for (int k = 0; k < TavrinProcessor::meterCount; ++k)
            addFloat (h.meters, tp.getMeterPeak (k));
        tp.waitForReadouts();
        const auto& r = tp.getReadouts();
        for (float v : { r.momentary.load(), r.shortTerm.load(), r.longTerm.load(), (float) r.secondFlag.load(),
                         (float) tp.freezeGateState.load() })
            addFloat (h.meters, v);
    }
    return h;
}
} // namespace

TEST (RenderChecksum, ReferenceProgrammeIsBitIdenticalAtEveryBlockSize)
{
    constexpr uint64_t kExpectedAudio = 0xe14eae4bc2c8fff3ull;
    // Meters and readouts are read once per block, so they differ by block size.
    const std::pair<int, uint64_t> kExpectedMeters[] = { { 64, 0x7566032241e1b550ull }, { 512, 0x136a330ef1bfb5b8ull }, { 4096, 0x0510ceb3cdf909c1ull } };
    const auto input = programme();
    for (const auto& [blockSize, expectedMeters] : kExpectedMeters)
    {
        const Hashes hashes = renderHashes (input, blockSize);
        EXPECT_EQ (hashes.audio, kExpectedAudio) << "block size " << blockSize << std::hex << ", hash 0x" << hashes.audio;
        EXPECT_EQ (hashes.meters, expectedMeters) << "block size " << blockSize << std::hex << ", meter hash 0x" << hashes.meters;
    }
}
