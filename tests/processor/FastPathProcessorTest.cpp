/*
 * Runs two processors prepared alike except for the model path, fast (asserted as the default) and
 * exact, on the same 20 s reference programme in 512-sample blocks with Drive at 30. After each
 * block it records the largest sample difference and the largest difference among the three
 * loudness readouts once both have published. It also counts the blocks where either indicator
 * disagrees, then prints and bounds all three results.
 */
#include "ProcessorTestUtils.h"
#include "tests/model/ReferenceProgramme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

// The processor runs the fast model: through processBlock it stays within -90 dBFS of the exact
// model, and publishes the same loudness readouts (within 0.01 LU) and indicators.
namespace
{
using namespace tavrin;
using namespace tavrin::test;
} // namespace

TEST (FastPathProcessor, ProcessBlockStaysWithinBoundsOfTheExactModel)
{
    constexpr int kLength = 20 * 48000;
    constexpr int kBlock = 512;
    auto fast = makePreparedProcessor (kBlock);
    auto exact = makePreparedProcessor (kBlock, 48000.0, TavrinProcessor::ModelPath::exact);
    ASSERT_EQ (fast->getTavrinProcessor().getModelPath(), TavrinProcessor::ModelPath::fast);
    for (auto* p : { fast.get(), exact.get() })
        setParameter (*p, "Drive", 30.0f);

    ReferenceProgramme source;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> a (2, kBlock), b (2, kBlock);
    // This is the largest absolute sample difference over both channels and every block.
    double maxDifference = 0.0;
    double maxReadoutDifference = 0.0;
    int flagMismatches = 0;
    for (int start = 0; start < kLength; start += kBlock)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const Stereo x = source.next();
            for (int ch = 0; ch < 2; ++ch)
            {
                a.setSample (ch, i, (float) x[(size_t) ch]);
                b.setSample (ch, i, (float) x[(size_t) ch]);
            }
        }
        fast->processBlock (a, midi);
        exact->processBlock (b, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                maxDifference = std::max (maxDifference, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));

        // Waiting makes both readouts reflect this block before they are compared.
        fast->getTavrinProcessor().waitForReadouts();
        exact->getTavrinProcessor().waitForReadouts();
        const auto& rf = fast->getTavrinProcessor().getReadouts();
        const auto& re = exact->getTavrinProcessor().getReadouts();
        for (auto readout : { &TavrinProcessor::Readouts::momentary, &TavrinProcessor::Readouts::shortTerm,
                              &TavrinProcessor::Readouts::longTerm })
        {
            const float f = (rf.*readout).load(), e = (re.*readout).load();
            // Equal values are skipped so that -inf against -inf, before loudness exists, does not
            // give inf minus inf, which is NaN.
            if (f != e)
                maxReadoutDifference = std::max (maxReadoutDifference, (double) std::abs (f - e));
        }
        // A block counts once if either secondFlag or freezeGateState differs.
        if (rf.secondFlag.load() != re.secondFlag.load()
            || fast->getTavrinProcessor().freezeGateState.load() != exact->getTavrinProcessor().freezeGateState.load())
            ++flagMismatches;
    }
    // Identical outputs give log10(0) = -inf, which still passes; a difference of 3.16e-5 is -90
    // dBFS.
    const double differenceDb = 20.0 * std::log10 (maxDifference);
    std::printf ("processor, 20 s reference programme: output %.1f dBFS, readouts %.3g LU, flag mismatches %d\n",
                 differenceDb, maxReadoutDifference, flagMismatches);
    EXPECT_LE (differenceDb, -90.0);
    EXPECT_LE (maxReadoutDifference, 0.01);
    EXPECT_EQ (flagMismatches, 0);
}
