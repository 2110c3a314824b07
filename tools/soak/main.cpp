// Soak run: an hour (by default) of varied programme through the real processor with every
// parameter automated each block. Checks that the output stays finite, that its true peak stays
// under the ceiling wherever the processing is audible, that memory does not grow and that the
// time per block stays steady. Prints one line per minute of audio and a verdict.
#include "Automation.h"
#include "Programme.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <ebur128.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr double kStartupSeconds = 3.0;   // the model's start-up fade has settled
constexpr double kBypassGuardSeconds = 0.1; // the mixer's 50 ms ramp, with margin
constexpr double kMaxTimeSpread = 2.0;    // slowest minute's median block time over the typical one
constexpr double kMaxRssGrowthMb = 4.0;

struct Options
{
    double minutes = 60.0;
    int blockSize = 512;
    juce::int64 seed = 1;
};

// Takes name-value pairs. An unknown name, a name without a value (even argc) or a value outside
// the ranges below fails. Text that does not parse as a number reads as 0 and so fails the range
// check too.
bool parse (int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String name (argv[i]), value (argv[i + 1]);
        if (name == "--minutes") o.minutes = value.getDoubleValue();
        else if (name == "--block") o.blockSize = value.getIntValue();
        else if (name == "--seed") o.seed = value.getLargeIntValue();
        else return false;
    }
    return (argc % 2) == 1 && o.minutes > 0.0 && o.blockSize > 0 && o.blockSize <= 65536;
}

// The second field of /proc/self/statm is resident pages; multiplying by the page size gives
// megabytes. An unreadable file gives 0.
double residentMb()
{
    long pages = 0, resident = 0;
    if (auto* f = std::fopen ("/proc/self/statm", "r"))
    {
        if (std::fscanf (f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose (f);
    }
    return (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// Takes a copy, so the caller's order is kept. For an even count it returns the upper middle
// value: {3, 1, 4, 2} gives 3.
double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
    return v[v.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
    {
        std::fprintf (stderr, "usage: tavrinq7s-soak [--minutes M] [--block N] [--seed S]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    // Presets go to a fresh temporary folder, set before the processor is built and deleted after
    // it is destroyed.
    const auto presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tavrin-soak-presets", "");
    tavrin::PresetManager::setDefaultDirectory (presetFolder);

    const int block = options.blockSize;
    auto processor = std::make_unique<TavrinQ7AudioProcessor>();
    processor->setPlayConfigDetails (2, 2, kSampleRate, block);
    processor->prepareToPlay (kSampleRate, block);

    tavrin::soak::Programme programme (kSampleRate, options.seed);
    // The signal and the automation get different seeds derived from one option, so the whole run
    // repeats exactly for a given seed.
    tavrin::soak::Automation automation (*processor, options.seed + 1);

    // The deleter is a lambda because ebur128_destroy takes the address of the pointer.
    std::unique_ptr<ebur128_state, void (*) (ebur128_state*)> meter (
        ebur128_init (2, (unsigned long) kSampleRate, EBUR128_MODE_TRUE_PEAK), [] (ebur128_state* s) { ebur128_destroy (&s); });

    juce::AudioBuffer<float> buffer (2, block);
    // libebur128 takes interleaved frames, so each block is copied here before metering.
    std::vector<float> interleaved ((size_t) block * 2);
    juce::MidiBuffer midi;

    const auto totalSamples = (juce::int64) (options.minutes * 60.0 * kSampleRate);
    const auto minuteSamples = (juce::int64) (60.0 * kSampleRate);
    const auto bypassGuard = (juce::int64) (kBypassGuardSeconds * kSampleRate);
    std::vector<double> blockMicros;
    // Holds one minute of block timings and is cleared each minute, so pushes in the loop do not
    // reallocate.
    blockMicros.reserve ((size_t) (minuteSamples / block + 2));
    std::vector<double> minuteMedians, rss;

    juce::int64 done = 0, nonFinite = 0, firstNonFinite = -1, overs = 0, checkedBlocks = 0, sinceBypassOff = 0;
    double worstOverDb = -1000.0, highestTruePeakDb = -1000.0, previousBound = 0.0, totalSeconds = 0.0;

    std::printf ("minute  RSS MB  median us  p99 us  max us  peak dBTP  segment\n");
    while (done < totalSamples)
    {
        // The last block may be short; avoiding reallocation keeps the buffer's storage when it
        // shrinks.
        const int n = (int) std::min<juce::int64> (block, totalSamples - done);
        buffer.setSize (2, n, false, false, true);
        // Automation runs first, so each block is processed with the parameters set for it.
        automation.step();
        programme.render (buffer.getWritePointer (0), buffer.getWritePointer (1), n);

        // Only processBlock is timed; signal generation and metering are left out.
        const auto start = std::chrono::steady_clock::now();
        processor->processBlock (buffer, midi);
        const double micros = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
        blockMicros.push_back (micros);
        totalSeconds += micros * 1e-6;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                {
                    if (firstNonFinite < 0)
                        firstNonFinite = done + i;
                    ++nonFinite;
                }

        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                interleaved[(size_t) (2 * i + ch)] = buffer.getSample (ch, i);
        ebur128_add_frames_float (meter.get(), interleaved.data(), (size_t) n);
        double truePeak = 0.0;
        for (unsigned ch = 0; ch < 2; ++ch)
        {
            double tp = 0.0;
            // Reads the true peak of the frames just added, that is, of this block alone.
            ebur128_prev_true_peak (meter.get(), ch, &tp);
            truePeak = std::max (truePeak, tp);
        }

        // The ceiling holds where only the processed signal is heard.
        sinceBypassOff = automation.isBypassed() ? 0 : sinceBypassOff + n;
        const double bound = automation.outputBound();
        // Blocks are skipped during the first 3 s and while bypassed. They are also skipped until
        // more than 4800 samples (0.1 s at 48 kHz) have passed since bypass was released.
        if (done >= (juce::int64) (kStartupSeconds * kSampleRate) && sinceBypassOff > bypassGuard)
        {
            ++checkedBlocks;
            // Measured against the larger of this block's and the previous block's bound, so a
            // block where the ceiling or master has just been lowered is held to the looser one.
            // Any positive excess counts as an over. The 1e-12 floor keeps silence finite, at -240
            // dB.
            const double overDb = 20.0 * std::log10 (std::max (truePeak, 1e-12) / std::max (bound, previousBound));
            worstOverDb = std::max (worstOverDb, overDb);
            highestTruePeakDb = std::max (highestTruePeakDb, 20.0 * std::log10 (std::max (truePeak, 1e-12)));
            overs += overDb > 0.0;
        }
        previousBound = bound;

        done += n;
        // True when this block crossed a multiple of a minute. With 512-sample blocks a minute is
        // exactly 5625 blocks, so it fires at remainder 0. The end of the run also reports, even
        // mid-minute.
        if (done % minuteSamples < (juce::int64) n || done == totalSamples)
        {
            auto sorted = blockMicros;
            std::sort (sorted.begin(), sorted.end());
            const double med = median (blockMicros);
            minuteMedians.push_back (med);
            rss.push_back (residentMb());
            // The minute number rounds up, so a partial last minute gets its own number. The p99
            // is the element at floor(0.99·(count−1)) of the sorted timings. The peak column is
            // the running highest since the start, not per minute.
            std::printf ("%6lld  %6.1f  %9.1f  %6.1f  %6.1f  %9.2f  %s\n", (long long) ((done + minuteSamples - 1) / minuteSamples),
                         rss.back(), med, sorted[(size_t) (0.99 * (double) (sorted.size() - 1))], sorted.back(),
                         highestTruePeakDb, programme.segmentName());
            std::fflush (stdout);
            blockMicros.clear();
        }
    }
    processor.reset();
    presetFolder.deleteRecursively();

    // Memory after the first minute (everything allocated by then) against the end.
    const double rssGrowth = rss.empty() ? 0.0 : rss.back() - rss.front();
    // Spread compares the slowest minute's median with the median of all minute medians; with 100
    // us typical and 180 us slowest it is 1.8, within the 2.0 limit.
    const double typical = median (minuteMedians);
    const double slowest = minuteMedians.empty() ? 0.0 : *std::max_element (minuteMedians.begin(), minuteMedians.end());
    const double spread = typical > 0.0 ? slowest / typical : 0.0;

    std::printf ("\naudio: %.1f min in %.1f s of processing (%.0fx real time), block %d\n", (double) done / kSampleRate / 60.0,
                 totalSeconds, (double) done / kSampleRate / std::max (totalSeconds, 1e-9), block);
    std::printf ("non-finite output samples: %lld%s\n", (long long) nonFinite,
                 firstNonFinite >= 0 ? juce::String (" (first at sample " + juce::String (firstNonFinite) + ")").toRawUTF8() : "");
    std::printf ("true peak: %lld of %lld checked blocks over the ceiling; worst %.2f dB against the ceiling, highest %.2f dBTP\n",
                 (long long) overs, (long long) checkedBlocks, worstOverDb, highestTruePeakDb);
    std::printf ("memory: %.1f MB resident after minute 1, %.1f MB at the end (growth %.2f MB)\n",
                 rss.empty() ? 0.0 : rss.front(), rss.empty() ? 0.0 : rss.back(), rssGrowth);
    std::printf ("block time: typical minute median %.1f us, slowest minute median %.1f us (%.2fx)\n", typical, slowest, spread);

    // Exit status 0 passes, 1 fails, 2 means bad arguments.
    const bool ok = nonFinite == 0 && overs == 0 && rssGrowth <= kMaxRssGrowthMb && spread <= kMaxTimeSpread;
    std::printf ("%s\n", ok ? "SOAK PASSED" : "SOAK FAILED");
    return ok ? 0 : 1;
}
