#include "RenderTestUtils.h"

#include "input/DemoProgramme.h"
#include "processor/PathDelay.h"

#include <iostream>

using namespace tavrin;
using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Every lag within `radius` of one of the centres.
std::vector<int> lagsAround (std::initializer_list<int> centres, int radius)
{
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
        args.add ("--single-pass");
        args.addArray ({ in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (runCommand (args), 0);

        const auto rendered = readFile (out);
        const auto label = juce::String (c.sampleRate) + " Hz " + c.options.joinIntoString (" ");
        EXPECT_EQ (rendered.audio.getNumSamples(), frames) << label;
        EXPECT_EQ (rendered.sampleRate, c.sampleRate) << label;
        const int lag = tavrin::test::crossCorrelationPeak (input, rendered.audio, lagsAround ({ 0, kPathDelaySamples }, 30),
                                              (int) c.sampleRate, frames - 100);
        EXPECT_EQ (lag, c.expectedLag) << label;
    }
}

namespace
{
// Noise limited to [lowHz, highHz] by eighth-order Butterworth-like high- and low-pass cascades.
juce::AudioBuffer<float> bandNoise (double lowHz, double highHz, int frames, int64_t seed)
{
    auto audio = tavrin::test::noiseBuffer (2, frames, 0.5f, seed);
    for (int ch = 0; ch < 2; ++ch)
    {
        juce::IIRFilter filters[8];
        for (int k = 0; k < 4; ++k)
        {
            filters[k].setCoefficients (juce::IIRCoefficients::makeHighPass (48000.0, lowHz));
            filters[4 + k].setCoefficients (juce::IIRCoefficients::makeLowPass (48000.0, highHz));
        }
        for (auto& f : filters)
            f.processSamples (audio.getWritePointer (ch), frames);
    }
    return audio;
}

struct Correlation
{
    int lag;
    double value; // normalised: +1 same polarity, -1 inverted
};

// The lag in [from, to] where |sum(out[n] * in[n - lag])| over [start, end) is largest.
Correlation strongestCorrelation (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int from, int to,
                                  int start, int end)
{
    Correlation best { from, 0.0 };
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int n = start; n < end; ++n)
        {
            outEnergy += (double) out.getSample (ch, n) * out.getSample (ch, n);
            inEnergy += (double) in.getSample (ch, n - (from + to) / 2) * in.getSample (ch, n - (from + to) / 2);
        }
    for (int lag = from; lag <= to; ++lag)
    {
        double sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = start; n < end; ++n)
                sum += (double) out.getSample (ch, n) * in.getSample (ch, n - lag);
        const double value = sum / std::sqrt (inEnergy * outEnergy);
        if (std::abs (value) > std::abs (best.value))
            best = { lag, value };
    }
    return best;
}

juce::AudioBuffer<float> processAtDefaults (const juce::AudioBuffer<float>& input)
{
    auto processor = tavrin::test::makePreparedProcessor (512);
    juce::MidiBuffer midi;
    return tavrin::test::runBlocks (input, 512, [&] (juce::AudioBuffer<float>& b) { processor->processBlock (b, midi); });
}
} // namespace

// The reported latency is where broadband noise lines up; narrower bands come out where the
// crossover's phase rotation puts them (the figures the README and --help give). The 500-1000 Hz
// octave lines up with the reported latency within 5 samples.
TEST (Alignment, BandLimitedNoiseThroughTheProcessor)
{
    struct Case
    {
        double lowHz, highHz;
        int minLag, maxLag; // around the reported latency
        int polarity;
    };
    const Case cases[] = {
        { 500, 1000, -5, 5, +1 },
        { 40, 120, 150, 190, +1 },
        { 160, 640, 35, 55, -1 },
        { 2000, 10000, -5, 5, -1 },
    };
    const int frames = 6 * 48000;
    for (const auto& c : cases)
    {
        const auto input = bandNoise (c.lowHz, c.highHz, frames, 3);
        const auto output = processAtDefaults (input);
        const auto found = strongestCorrelation (input, output, kPathDelaySamples - 250, kPathDelaySamples + 250, 2 * 48000, frames);
        const int lag = found.lag - kPathDelaySamples;
        std::cout << c.lowHz << "-" << c.highHz << " Hz noise: " << lag << " samples after the reported latency, correlation "
                  << found.value << "\n";
        EXPECT_GE (lag, c.minLag) << c.lowHz << "-" << c.highHz << " Hz";
        EXPECT_LE (lag, c.maxLag) << c.lowHz << "-" << c.highHz << " Hz";
        EXPECT_GT (found.value * c.polarity, 0.8) << c.lowHz << "-" << c.highHz << " Hz";
    }
}
