// Measurements of the plug-in processor as a host drives it.
//
//   tavrin_processor_bench blocks [--minutes M] [--repeat R] [--exact] [BLOCK ...]
//       Per-block processBlock times over M minutes (default 10) of the reference programme at
//       48 kHz for each block size (default 32 64 512 4096): median, 99.9th percentile and
//       maximum, as wall time and as thread CPU time, against the block's real-time budget. With
//       R > 1 every block keeps its fastest of R identical passes, which removes preemption by
//       other processes. Also prints the time per 102400-sample period (long-term frame).
//       --exact runs the exact (reference) model instead of the fast one the plug-in runs.
//   tavrin_processor_bench memory
//       Resident memory of one prepared, running instance, and the model's size by stage.
#include "processor/PluginProcessor.h"
#include "tests/model/ReferenceProgramme.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr double kSampleRate = 48000.0;
// One long-term period in samples, about 2.13 s at 48 kHz.
constexpr int kPeriod = 102400;

// CPU time of the calling thread in ns. Time spent descheduled is not counted, unlike wallNs.
double threadCpuNs()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e9 * (double) t.tv_sec + (double) t.tv_nsec;
}

// Steady-clock time in ns. Only differences between two readings are meaningful.
double wallNs()
{
    return std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Nearest-rank percentile: k = ceil(p·n) − 1, capped at n − 1. For n = 1000, p = 0.999 gives k =
// 998 and p = 0.5 gives k = 499. v is taken by value, so nth_element reorders a copy. An empty
// vector gives 0.
double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    const auto k = (std::size_t) std::min<double> ((double) v.size() - 1.0, std::ceil (p * (double) v.size()) - 1.0);
    std::nth_element (v.begin(), v.begin() + (std::ptrdiff_t) k, v.end());
    return v[k];
}

struct Pass
{
    // One entry per processBlock call, in order, so entry b covers the samples from b·blockSize.
    std::vector<double> wall, cpu;   // per block, ns
};

// Each pass builds its own processor and programme source, so repeated passes start from a new
// instance.
Pass runPass (int blockSize, int64_t length, tavrin::TavrinProcessor::ModelPath path)
{
    auto p = std::make_unique<TavrinQ7AudioProcessor>();
    p->getTavrinProcessor().selectModel (path);
    p->setPlayConfigDetails (2, 2, kSampleRate, blockSize);
    p->prepareToPlay (kSampleRate, blockSize);
    tavrin::test::ReferenceProgramme source;
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    Pass pass;
    // Ceiling division: 10 minutes (28,800,000 samples) in blocks of 4096 gives 7032 blocks.
    // Reserving up front keeps reallocation out of the timed loop.
    const auto blocks = (std::size_t) ((length + blockSize - 1) / blockSize);
    pass.wall.reserve (blocks);
    pass.cpu.reserve (blocks);
    for (int64_t start = 0; start < length; start += blockSize)
    {
        // The last block can be shorter. setSize with avoidReallocating true reuses the buffer's
        // memory.
        const int n = (int) std::min<int64_t> (blockSize, length - start);
        block.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            const auto x = source.next();
            block.setSample (0, i, (float) x[0]);
            block.setSample (1, i, (float) x[1]);
        }
        // The CPU readings bracket the wall readings, and filling the block happens before both,
        // so only processBlock is timed.
        const double c0 = threadCpuNs();
        const double w0 = wallNs();
        p->processBlock (block, midi);
        const double w1 = wallNs();
        const double c1 = threadCpuNs();
        pass.wall.push_back (w1 - w0);
        pass.cpu.push_back (c1 - c0);
    }
    return pass;
}

void reportBlocks (int blockSize, const Pass& pass)
{
    // The real-time budget of one block: 512 samples at 48 kHz give about 10666.7 µs.
    const double budgetUs = 1e6 * blockSize / kSampleRate;
    auto line = [&] (const char* what, const std::vector<double>& v) {
        const double med = percentile (v, 0.5) / 1000.0, p999 = percentile (v, 0.999) / 1000.0;
        const double mx = *std::max_element (v.begin(), v.end()) / 1000.0;
        long over = 0;
        for (double t : v)
            over += t / 1000.0 > 0.2 * budgetUs ? 1 : 0;
        std::printf ("  %-4s median %9.1f us (%5.1f %%)  p99.9 %9.1f us (%5.1f %%)  max %9.1f us (%6.1f %%)  blocks over 20 %%: %ld\n",
                     what, med, 100.0 * med / budgetUs, p999, 100.0 * p999 / budgetUs, mx, 100.0 * mx / budgetUs, over);
    };
    std::printf ("block %d (budget %.1f us, %zu blocks)\n", blockSize, budgetUs, pass.wall.size());
    line ("wall", pass.wall);
    line ("cpu", pass.cpu);

    // Where the slowest blocks fall (by CPU time), as sample positions.
    std::vector<std::size_t> order (pass.cpu.size());
    for (std::size_t b = 0; b < order.size(); ++b)
        order[b] = b;
    // At most five indices are partially sorted by CPU time, largest first.
    const auto shown = std::min<std::size_t> (5, order.size());
    std::partial_sort (order.begin(), order.begin() + (std::ptrdiff_t) shown, order.end(),
                       [&] (std::size_t a, std::size_t b) { return pass.cpu[a] > pass.cpu[b]; });
    std::printf ("  slowest blocks (cpu):");
    for (std::size_t i = 0; i < shown; ++i)
        std::printf (" %.0f us at sample %lld;", pass.cpu[order[i]] / 1000.0, (long long) order[i] * blockSize);
    std::printf ("\n");

    // CPU time per long-term period: a step in cost at the period boundaries shows up here.
    std::vector<double> periods;
    double sum = 0.0;
    int64_t filled = 0;
    for (std::size_t b = 0; b < pass.cpu.size(); ++b)
    {
        sum += pass.cpu[b];
        filled += blockSize;
        // Block CPU times add up until a whole period of samples is reached, and the remainder
        // carries over. The default sizes divide 102400 evenly (3200, 1600, 200 and 25 blocks).
        // The trailing partial period is dropped.
        if (filled >= kPeriod)
        {
            periods.push_back (sum / 1e6);
            sum = 0.0;
            filled -= kPeriod;
        }
    }
    // The first period holds start-up and is left out, so at least three periods are needed to
    // leave two or more to compare.
    if (periods.size() > 2)
    {
        std::vector<double> inner (periods.begin() + 1, periods.end());
        const auto [lo, hi] = std::minmax_element (inner.begin(), inner.end());
        double mean = 0.0;
        for (double v : inner)
            mean += v;
        mean /= (double) inner.size();
        std::printf ("  cpu per %d-sample period: mean %.2f ms, min %.2f, max %.2f (%zu periods after the first)\n", kPeriod,
                     mean, *lo, *hi, inner.size());
    }
    // Flushing prints each block size's report before the next long run begins.
    std::fflush (stdout);
}

int blocks (const std::vector<std::string>& args)
{
    double minutes = 10.0;
    int repeat = 1;
    std::vector<int> sizes;
    auto path = tavrin::TavrinProcessor::ModelPath::fast;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // Flags that take a value need a following argument. Anything else is read as a block size
        // by stoi, which throws on text that is not a number. The repeat count is held at 1 or
        // more.
        if (args[i] == "--minutes" && i + 1 < args.size())
            minutes = std::stod (args[++i]);
        else if (args[i] == "--repeat" && i + 1 < args.size())
            repeat = std::max (1, std::stoi (args[++i]));
        else if (args[i] == "--exact")
            path = tavrin::TavrinProcessor::ModelPath::exact;
        else
            sizes.push_back (std::stoi (args[i]));
    }
    if (sizes.empty())
        sizes = { 32, 64, 512, 4096 };
    // Minutes to samples: 10 minutes gives 28,800,000.
    const auto length = (int64_t) (minutes * 60.0 * kSampleRate);
    std::printf ("%.1f min of the reference programme, %s model, fastest of %d pass(es) per block\n", minutes,
                 path == tavrin::TavrinProcessor::ModelPath::exact ? "exact" : "fast", repeat);
    for (int size : sizes)
    {
        // Every pass has the same length and block size, so the entries line up. The wall and CPU
        // minima are taken separately, so a block's two best times can come from different passes.
        Pass best = runPass (size, length, path);
        for (int r = 1; r < repeat; ++r)
        {
            const Pass again = runPass (size, length, path);
            for (std::size_t b = 0; b < best.wall.size(); ++b)
            {
                best.wall[b] = std::min (best.wall[b], again.wall[b]);
                best.cpu[b] = std::min (best.cpu[b], again.cpu[b]);
            }
        }
        reportBlocks (size, best);
    }
    return 0;
}

long residentKb()
{
    // Reads the VmRSS line (in kB) of the Linux process status file. It returns −1 if the line is
    // missing.
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return -1;
}

int memory()
{
    using Model = tavrin::FastTavrin7_TV6f;
    // Taken before the instance is built, so the difference below is the instance's share.
    const long before = residentKb();
    auto p = std::make_unique<TavrinQ7AudioProcessor>();
    p->setPlayConfigDetails (2, 2, kSampleRate, 512);
    p->prepareToPlay (kSampleRate, 512);
    tavrin::test::ReferenceProgramme source;
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // 5 × 102400 = 512000 samples, exactly 1000 full blocks of 512.
    for (int64_t start = 0; start < 5 * (int64_t) kPeriod; start += 512)   // every long-term frame slot touched
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto x = source.next();
            block.setSample (0, i, (float) x[0]);
            block.setSample (1, i, (float) x[1]);
        }
        p->processBlock (block, midi);
    }
    const long after = residentKb();
    std::printf ("resident: process %.1f MB before the instance, %.1f MB with one running instance: %.1f MB for the instance\n",
                 before / 1024.0, after / 1024.0, (after - before) / 1024.0);

    struct Part { const char* name; std::size_t bytes; };
    // Static member sizes of the fast model type, so heap memory the stages allocate is not
    // counted. The two "of which" entries lie inside outputMeter. Only the eleven top-level stages
    // are subtracted to give the rest.
    const Part parts[] = {
        { "inputConditioning", sizeof (Model::inputConditioning) },
        { "frameStage", sizeof (Model::frameStage) },
        { "crossover", sizeof (Model::crossover) },
        { "detectorPaths", sizeof (Model::detectorPaths) },
        { "bandGainComputers", sizeof (Model::bandGainComputers) },
        { "bandCompensators", sizeof (Model::bandCompensators) },
        { "bassClipper", sizeof (Model::bassClipper) },
        { "codecPreparation", sizeof (Model::codecPreparation) },
        { "outputLimiter", sizeof (Model::outputLimiter) },
        { "sideChainAnalysis", sizeof (Model::sideChainAnalysis) },
        { "outputMeter", sizeof (Model::outputMeter) },
        { "  of which readouts", sizeof (tavrin::OutputMeter::readouts) },
        { "  of which longTerm", sizeof (tavrin::LoudnessReadouts::longTerm) },
        { "rest (inputs, outputs, counters, noise, feedback)",
          sizeof (Model) - sizeof (Model::inputConditioning) - sizeof (Model::frameStage) - sizeof (Model::crossover) - sizeof (Model::detectorPaths)
              - sizeof (Model::bandGainComputers) - sizeof (Model::bandCompensators) - sizeof (Model::bassClipper) - sizeof (Model::codecPreparation)
              - sizeof (Model::outputLimiter) - sizeof (Model::sideChainAnalysis) - sizeof (Model::outputMeter) },
    };
    std::printf ("model: %.1f kB in all\n", sizeof (Model) / 1024.0);
    for (const auto& part : parts)
        std::printf ("  %-50s %10.1f kB\n", part.name, part.bytes / 1024.0);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Sets up JUCE's message manager for the whole run, which the processor needs before it is
    // built.
    juce::ScopedJuceInitialiser_GUI juce;
    // The first argument picks the mode, and the rest go to blocks. Anything else prints usage and
    // exits with 2.
    std::vector<std::string> args (argv + 1, argv + argc);
    if (! args.empty() && args[0] == "blocks")
        return blocks ({ args.begin() + 1, args.end() });
    if (! args.empty() && args[0] == "memory")
        return memory();
    std::fprintf (stderr, "usage: tavrin_processor_bench blocks [--minutes M] [--repeat R] [--exact] [BLOCK ...] | memory\n");
    return 2;
}
