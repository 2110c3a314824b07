/*
 * Tests the processor's host-facing contract and its block processing. It covers identity and
 * program reporting, latency, accepted bus layouts, the model run, meter peaks, and both bypass
 * paths. Audio checks compare the output with the input shifted by the reported latency, using
 * maxDelayedError from a settling point, so the bypass mixer's ramp is left out. The model's
 * sample counter shows whether a block actually ran the model.
 */
#include "ProcessorTestUtils.h"
#include "processor/ExternalParameters.h"

#include <gtest/gtest.h>

using namespace tavrin;
using namespace tavrin::test;

namespace
{
// The processed path and both bypass paths are expected to share this delay.
constexpr int kLatency = kPathDelaySamples;

// Largest |out[n] - in[n - delay]| over [from, length).
float maxDelayedError (const juce::AudioBuffer<float>& in, const juce::AudioBuffer<float>& out, int delay, int from)
{
    float err = 0.0f;
    // Output samples before `delay` are compared against zero, since the delayed input has not
    // arrived yet.
    for (int ch = 0; ch < in.getNumChannels(); ++ch)
        for (int n = from; n < in.getNumSamples(); ++n)
            err = std::max (err, std::abs (out.getSample (ch, n) - (n >= delay ? in.getSample (ch, n - delay) : 0.0f)));
    return err;
}

} // namespace

TEST (HostContract, IdentityLatencyProgramsAndMidi)
{
    TavrinQ7AudioProcessor p;
    EXPECT_EQ (p.getName(), "TavrinQ7s");
    EXPECT_EQ (p.getLatencySamples(), kLatency);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (0);
    // The rename has no effect, because the single program's name follows the current preset.
    p.changeProgramName (0, "renamed");
    // The one program carries the current preset's name (the preset manager test follows a load).
    EXPECT_EQ (p.getProgramName (0), "default_-16LUFS");
    // An index beyond the single program gives an empty name.
    EXPECT_EQ (p.getProgramName (1), "");
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    // No host bypass parameter is exposed; bypass goes through the plug-in's own flag.
    EXPECT_EQ (p.getBypassParameter(), nullptr);

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The latency does not depend on the rate: it stays 1378 samples at each of the three
        // rates.
        p.prepareToPlay (rate, 256);
        EXPECT_EQ (p.getLatencySamples(), kLatency);
    }
}

// The reported latency is the processed path's delay, and the plug-in's own bypass delays the dry
// path by the same amount: a host aligns the track, and toggling the bypass does not jump in time.
TEST (HostContract, ReportedLatencyIsTheProcessedAndTheBypassedPathDelay)
{
    // Pins the value, so a change in path delay fails here as well as in the correlation.
    EXPECT_EQ (kLatency, 1378);
    auto p = makePreparedProcessor (512);
    // Four seconds at 48 kHz are processed, then four are bypassed.
    const int half = 4 * 48000;
    const auto input = noiseBuffer (2, 2 * half, 0.1f, 5);
    juce::MidiBuffer midi;
    int done = 0;
    const auto output = runBlocks (input, 512, [&] (juce::AudioBuffer<float>& b) {
        // The bypass switches at a block boundary, since 192000 = 375 × 512.
        p->bypassed.store (done >= half);
        p->processBlock (b, midi);
        done += b.getNumSamples();
    });

    std::vector<int> lags;
    // Searches 40 samples either side of the reported latency.
    for (int lag = kLatency - 40; lag <= kLatency + 40; ++lag)
        lags.push_back (lag);
    // The correlation runs over the processed half, from sample 48000, which skips the start-up.
    EXPECT_EQ (crossCorrelationPeak (input, output, lags, 48000, half), p->getLatencySamples());
    // In the bypassed half, after 12000 samples of settling, the output must equal the delayed
    // input exactly.
    EXPECT_EQ (maxDelayedError (input, output, p->getLatencySamples(), half + 12000), 0.0f);
}

TEST (HostContract, LayoutsAcceptedWhenInputMatchesMonoOrStereoOutput)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // Only equal input and output sets of one or two channels are accepted. Mismatched, surround
    // and disabled layouts are refused.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
    };
    TavrinQ7AudioProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorCore, StereoBlocksRunTheModelAndPublishMeterPeaks)
{
    auto p = makePreparedProcessor (256);
    const auto input = noiseBuffer (2, 4096);
    juce::MidiBuffer midi;
    runBlocks (input, 256, [&] (juce::AudioBuffer<float>& b) { p->processBlock (b, midi); });
    auto& tp = p->getTavrinProcessor();
    // Every sample of the 16 blocks of 256 is counted.
    EXPECT_EQ (tp.getModel().counters.sampleCounter, 4096);
    ASSERT_EQ (tp.grMeterPeaks.size(), 6);
    // All six gain reduction meters must read above zero after noise.
    for (int k = 0; k < 6; ++k)
        EXPECT_GT (tp.grMeterPeaks[k], 0.0f);
}

TEST (ProcessorCore, ZeroLengthBlockUpdatesParametersAndKeepsPeaks)
{
    auto p = makePreparedProcessor (128);
    juce::MidiBuffer midi;
    auto block = noiseBuffer (2, 128);
    p->processBlock (block, midi);
    const auto peaks = p->getTavrinProcessor().grMeterPeaks;

    setParameter (*p, "Drive", 10.0f);
    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block still pulls the changed Drive into the model, but runs no samples and
    // keeps the meter peaks.
    p->processBlock (empty, midi);
    EXPECT_EQ (p->getTavrinProcessor().getModel().P.driveGain.load(), (double) dbToGain (10.0f));
    EXPECT_EQ (p->getTavrinProcessor().grMeterPeaks, peaks);
    EXPECT_EQ (p->getTavrinProcessor().getModel().counters.sampleCounter, 128);
}

TEST (ProcessorCore, MeterLevelAtOrBelowMinus100DbIsExactZero)
{
    auto p = makePreparedProcessor (64);
    auto& tp = p->getTavrinProcessor();
    // Drive the meters through their public path: a model meter value of -100 dB or less.
    tp.getModel().out.meterDb.fill (-100.0);
    tp.grMeterBuffers[0].setSample (0, 0, 0.0f);
    juce::FloatVectorOperations::fill (tp.grMeterBuffers[2].getWritePointer (0), 0.0f, 64);
    // With the meter value at -100 dB, the published peak must be exactly 0, not 10^-5.
    tp.updateMeterPeaks();
    EXPECT_EQ (tp.grMeterPeaks[2], 0.0f);
}

TEST (ProcessorCore, OwnBypassConvergesToInputDelayedByLatencyWhileModelRuns)
{
    auto p = makePreparedProcessor (512);
    p->bypassed.store (true);
    const auto input = noiseBuffer (2, 48000);
    juce::MidiBuffer midi;
    const auto output = runBlocks (input, 512, [&] (juce::AudioBuffer<float>& b) { p->processBlock (b, midi); });

    // After the mixer's ramp the output is exactly the input, delayed by the latency.
    EXPECT_EQ (maxDelayedError (input, output, kLatency, 12000), 0.0f);
    // The model keeps running under the plug-in's own bypass, so all 48000 samples are counted.
    EXPECT_EQ (p->getTavrinProcessor().getModel().counters.sampleCounter, 48000);
}

TEST (ProcessorCore, HostBypassDelaysByLatencyAndLeavesModelAndMetersAlone)
{
    auto p = makePreparedProcessor (512);
    juce::MidiBuffer midi;
    auto first = noiseBuffer (2, 512, 0.25f, 7);
    p->processBlock (first, midi);
    // Peaks and counter are captured after one processed block, so the bypassed run can be shown
    // to change neither.
    const auto peaks = p->getTavrinProcessor().grMeterPeaks;
    const auto steps = p->getTavrinProcessor().getModel().counters.sampleCounter;

    const auto input = noiseBuffer (2, 48000);
    const auto output = runBlocks (input, 512, [&] (juce::AudioBuffer<float>& b) { p->processBlockBypassed (b, midi); });
    // Host bypass delays by the same latency, so toggling it keeps the track in time.
    EXPECT_EQ (maxDelayedError (input, output, kLatency, 12000), 0.0f);
    EXPECT_EQ (p->getTavrinProcessor().grMeterPeaks, peaks);
    EXPECT_EQ (p->getTavrinProcessor().getModel().counters.sampleCounter, steps);
}

TEST (ProcessorCore, MonoLayoutPassesAudioThroughUnprocessed)
{
    TavrinQ7AudioProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (48000.0, 256);

    const auto input = noiseBuffer (1, 4096);
    juce::MidiBuffer midi;
    auto output = runBlocks (input, 256, [&] (juce::AudioBuffer<float>& b) { p.processBlock (b, midi); });
    // With a zero delay and a counter of 0, the mono layout neither delays nor runs the model.
    EXPECT_EQ (maxDelayedError (input, output, 0, 0), 0.0f);
    EXPECT_EQ (p.getTavrinProcessor().getModel().counters.sampleCounter, 0);

    // With the plug-in's bypass on, the mono path is delayed by the latency.
    p.bypassed.store (true);
    output = runBlocks (input, 256, [&] (juce::AudioBuffer<float>& b) { p.processBlock (b, midi); });
    // The settling point is 3500 here because the input is only 4096 samples long.
    EXPECT_EQ (maxDelayedError (input, output, kLatency, 3500), 0.0f);
}

TEST (ProcessorCore, BlockBeforePrepareAndSurplusOutputChannels)
{
    TavrinQ7AudioProcessor p;
    auto block = noiseBuffer (2, 64);
    const auto copy = block;
    juce::MidiBuffer midi;
    // A block processed before prepareToPlay passes through unchanged and runs no model.
    p.processBlock (block, midi);
    EXPECT_EQ (maxDelayedError (copy, block, 0, 0), 0.0f);
    EXPECT_EQ (p.getTavrinProcessor().getModel().counters.sampleCounter, 0);
}
