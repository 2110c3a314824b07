/*
 * Renders seeded noise files at several rates through the command-line renderer. It checks that
 * the output keeps the input's length and rate and lines up with it. Alignment is measured as the
 * lag of the cross-correlation peak, searched only near zero and near the processor's path delay.
 */
#include "RenderTestUtils.h"

#include "processor/PathDelay.h"

using namespace tavrin;
using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Every lag within `radius` of one of the centres.
std::vector<int> lagsAround (std::initializer_list<int> centres, int radius)
{
    // Example: centres {0, 10} with radius 2 give -2 to 2 and 8 to 12, ten lags; overlapping
    // ranges would list lags twice.
    std::vector<int> lags;
    for (const int c : centres)
        for (int lag = c - radius; lag <= c + radius; ++lag)
            lags.push_back (lag);
    return lags;
}
} // namespace

// Broadband noise through the renderer: aligned output peaks at lag 0 at every rate and keeps the
// input's length; --no-align leaves the processor's path delay in place.
TEST (Alignment, BroadbandCrossCorrelationPeaksAtLagZero)
{
    struct Case
    {
        double sampleRate;
        juce::StringArray options;
        int expectedLag;
    };
    const Case cases[] = {
        { 48000.0, {}, 0 },
        { 44100.0, {}, 0 },
        { 96000.0, {}, 0 },
        { 44100.0, { "--native-rate" }, 0 },
        { 48000.0, { "--no-align" }, kPathDelaySamples },
    };

    ScratchFolder dir ("alignment");
    for (const auto& c : cases)
    {
        const int frames = (int) (4.0 * c.sampleRate);
        const auto input = noise (2, frames, 0.1f, 11);
        const auto in = dir / "in.wav";
        const auto out = dir / "out.wav";
        writeFile (in, input, c.sampleRate, 32);

        auto args = c.options;
        // --single-pass follows the case's own options in every run, ahead of the two file paths.
        args.add ("--single-pass");
        args.addArray ({ in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (runCommand (args), 0);

        const auto rendered = readFile (out);
        const auto label = juce::String (c.sampleRate) + " Hz " + c.options.joinIntoString (" ");
        EXPECT_EQ (rendered.audio.getNumSamples(), frames) << label;
        EXPECT_EQ (rendered.sampleRate, c.sampleRate) << label;
        // The search covers 30 lags either side of 0 and of kPathDelaySamples, so the result shows
        // whether the delay was removed.
        const int lag = tavrin::test::crossCorrelationPeak (input, rendered.audio, lagsAround ({ 0, kPathDelaySamples }, 30),
                                              (int) c.sampleRate, frames - 100);
        EXPECT_EQ (lag, c.expectedLag) << label;
    }
}
