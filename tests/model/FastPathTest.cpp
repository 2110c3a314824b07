/*
 * Runs the fast model and the exact model side by side through test::PathComparison on identical
 * stereo input and checks that they stay close. expectWithinBounds prints the worst differences
 * and then asserts them against two fixed limits. One test plays the reference programme through
 * every entry of the control schedule. Both parameter sets get the same controls before each
 * segment. The other test plays five synthetic signals, each into a fresh comparison.
 */
#include "ControlSchedule.h"
#include "FlushDenormals.h"
#include "PathComparison.h"
#include "ReferenceProgramme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The fast model against the exact one on the same input: outputs within -90 dBFS, the three
// loudness readouts (unrounded) within 0.01 LU.
namespace
{
using namespace tavrin;

// Applied to maxOutputDifferenceDb(), so any output difference louder than -90 dBFS fails.
constexpr double kMaxOutputDifferenceDb = -90.0;
constexpr double kMaxLoudnessDifferenceLu = 0.01;

void expectWithinBounds (const test::PathComparison& c, const std::string& name)
{
    // Prints every measured figure before the assertions, so a failing run still shows how far
    // each readout was off.
    std::printf ("%-34s output %7.1f dBFS (step %lld)  momentary %.2e LU  short-term %.2e LU  long-term %.2e LU  "
                 "rounded readouts differ at %lld of %lld steps\n",
                 name.c_str(), c.maxOutputDifferenceDb(), (long long) c.worstStep, c.maxMomentaryDifferenceLu,
                 c.maxShortTermDifferenceLu, c.maxLongTermDifferenceLu, (long long) c.readoutMismatches,
                 (long long) c.steps);
    EXPECT_LE (c.maxOutputDifferenceDb(), kMaxOutputDifferenceDb) << name << ", worst at step " << c.worstStep;
    EXPECT_LE (c.maxMomentaryDifferenceLu, kMaxLoudnessDifferenceLu) << name;
    EXPECT_LE (c.maxShortTermDifferenceLu, kMaxLoudnessDifferenceLu) << name;
    EXPECT_LE (c.maxLongTermDifferenceLu, kMaxLoudnessDifferenceLu) << name;
}

// Deterministic white noise in [-1, 1).
struct Lcg
{
    // Fixed seed, so every run and every Lcg instance yields the same sequence.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    double next() noexcept
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The top 32 bits, read as a signed int32_t, lie in [-2^31, 2^31); dividing by 2^31 maps
        // them onto [-1, 1).
        return static_cast<double> (static_cast<int32_t> (s >> 32)) / 2147483648.0;
    }
};
} // namespace

TEST (FastPath, ReferenceProgrammeThroughTheControlScheduleStaysWithinBounds)
{
    const test::ScopedFlushDenormals flushDenormals;
    test::PathComparison comparison;
    test::ReferenceProgramme programme;
    constexpr int64_t kSegmentSamples = 180000;   // 3.75 s
    for (const test::Controls& controls : test::kControlSchedule)
    {
        // Both paths get identical controls before each segment, so any difference comes from the
        // models rather than their settings.
        test::applyControls (comparison.exactParameters(), controls);
        test::applyControls (comparison.fastParameters(), controls);
        for (int64_t n = 0; n < kSegmentSamples; ++n)
        {
            const Stereo x = programme.next();
            comparison.step (x[0], x[1]);
        }
    }
    expectWithinBounds (comparison, "reference programme, schedule");
}

TEST (FastPath, TestSignalsStayWithinBounds)
{
    const test::ScopedFlushDenormals flushDenormals;
    constexpr int64_t kSamples = 8 * 48000;
    constexpr double kTwoPi = 6.283185307179586;
    struct Signal
    {
        const char* name;
        std::function<Stereo (int64_t n, Lcg& noise)> sample;
    };
    const Signal signals[] = {
        { "reference programme, +12 dB", [p = test::ReferenceProgramme()] (int64_t, Lcg&) mutable {
              const Stereo x = p.next();
              // 3.98 is the linear factor for +12 dB (20·log10 3.98 ≈ 12.0), which drives the
              // programme well past full scale.
              return Stereo { 3.98 * x[0], 3.98 * x[1] };
          } },
        { "white noise, full scale", [] (int64_t, Lcg& r) { return Stereo { r.next(), r.next() }; } },
        { "1 kHz bursts, -3 dBFS", [] (int64_t n, Lcg&) {
              // n / 24000 counts half-second blocks at 48 kHz: even blocks carry the tone, odd
              // ones are silent (n = 30000 gives block 1, silence). 0.708 is about -3 dBFS.
              const double v = (n / 24000) % 2 == 0 ? 0.708 * std::sin (kTwoPi * 1000.0 * (double) n / 48000.0) : 0.0;
              return Stereo { v, v };
          } },
        { "50 Hz, left only, -6 dBFS", [] (int64_t n, Lcg&) {
              return Stereo { 0.5 * std::sin (kTwoPi * 50.0 * (double) n / 48000.0), 0.0 };
          } },
        { "silence, then noise at -20 dBFS", [] (int64_t n, Lcg& r) {
              // The first half (4 s) is exact silence, then noise at 0.1, i.e. -20 dBFS.
              return n < kSamples / 2 ? Stereo {} : Stereo { 0.1 * r.next(), 0.1 * r.next() };
          } },
    };
    for (const Signal& s : signals)
    {
        // A fresh comparison and a freshly seeded Lcg for each signal, so each result covers that
        // signal alone.
        test::PathComparison comparison;
        Lcg noise;
        // Calls a copy of the stored std::function, which carries its own copy of any captured
        // state such as the reference programme.
        auto sample = s.sample;
        for (int64_t n = 0; n < kSamples; ++n)
        {
            const Stereo x = sample (n, noise);
            comparison.step (x[0], x[1]);
        }
        expectWithinBounds (comparison, s.name);
    }
}
