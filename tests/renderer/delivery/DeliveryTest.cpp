/*
 * Checks the loudness delivery search in two layers. The planning functions are fed hand-built
 * passes, each made by pass() from the loudness and ceiling trims it used and the LUFS and dBTP it
 * measured, and their chosen trims, gains, verdicts and reasons are compared with numbers worked
 * out in the cases. The whole renderer is then run through runCommand and runBatch on generated
 * speech, music, dense noise and silence. The written files are measured by libebur128 and by a
 * separate 4x soxr peak meter, and the JSON report's delivery section is read back to check the
 * passes and the reason.
 */
#include "RenderTestUtils.h"

#include "delivery/Batch.h"
#include "delivery/Delivery.h"
#include "input/DemoProgramme.h"
#include "report/LoudnessAnalyser.h"
#include "chain/Resampler.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Stands for a measurement that has no value, as for silence, where loudness and peak come out as
// minus infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Positional aggregate initialisation, so the argument order has to match the field order of
// DeliveryPass: the two trims first, then the two measured values.
DeliveryPass pass (double loudnessTrim, double ceilingTrim, double lufs, double dbtp)
{
    return { loudnessTrim, ceilingTrim, lufs, dbtp };
}

// True peak by an independent route: 4x oversampling with libsoxr, then the sample peak.
double oversampledPeakDb (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // Keeps the largest absolute sample of either channel across every block the resampler pushes.
    // finish has nothing to do because nothing is buffered here.
    struct PeakSink : StereoSink
    {
        float peak = 0.0f;
        void push (const float* l, const float* r, int n) override
        {
            for (int i = 0; i < n; ++i)
                peak = std::max ({ peak, std::abs (l[i]), std::abs (r[i]) });
        }
        void finish() override {}
    } sink;
    // At four times the rate, peaks that fall between the original samples show up as samples, so
    // the sample peak of the output approximates the true peak.
    Resampler up (sampleRate, 4.0 * sampleRate, sink);
    // A mono buffer has only channel 0, so the same channel is fed as both left and right.
    const int right = audio.getNumChannels() > 1 ? 1 : 0;
    up.push (audio.getReadPointer (0), audio.getReadPointer (right), audio.getNumSamples());
    // Must come after push: it flushes the resampler's tail, so the last samples also count toward
    // the peak.
    up.finish();
    // If every sample is zero, log10(0) gives minus infinity.
    return 20.0 * std::log10 (sink.peak);
}


juce::AudioBuffer<float> music (int seconds, float level)
{
    juce::AudioBuffer<float> b (2, seconds * kFs);
    // A JUCE AudioBuffer starts with undefined contents, and addMusic is given the buffer to fill,
    // so it is cleared first.
    b.clear();
    addMusic (b, 0, b.getNumSamples(), level);
    return b;
}

// Noise, tilted towards the lows and pushed into hard clipping: little crest left for the
// processor to give.
juce::AudioBuffer<float> denseNoise (int seconds)
{
    // A gain of 4 drives most samples far past the ±0.5 clamp below.
    auto b = noise (2, seconds * kFs, 4.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* x = b.getWritePointer (ch);
        // A one-pole low-pass filter with a coefficient of 0.1. Only the output is clamped; the
        // filter state stays unclamped. For example, starting from low = 0 with two inputs of 4:
        // low becomes 0.4 (written as 0.4), then 0.76 (written as 0.5).
        float low = 0.0f;
        for (int i = 0; i < b.getNumSamples(); ++i)
            x[i] = std::clamp (low += 0.1f * (x[i] - low), -0.5f, 0.5f);
    }
    return b;
}

juce::AudioBuffer<float> monoOf (const juce::AudioBuffer<float>& stereo)
{
    // Copies channel 0 only; the right channel is dropped.
    juce::AudioBuffer<float> m (1, stereo.getNumSamples());
    m.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    return m;
}
} // namespace

TEST (DeliveryPlan, TrimsFollowTheMeasuredResponseAndTheLimitersOvershoot)
{
    const DeliveryGoal parameters { -16.0, -1.0 };
    // For example, with parameters {-16, -1} and a first measurement of -23 LUFS, the loudness
    // trim is -16 - (-23) = -7 dB. The ceiling trim is the -1 dB ceiling lowered by this guard.
    const double guard = kTruePeakMarginDb + 0.03 + 0.1; // margin, aim, typical overshoot

    const auto first = firstTrims ({ -23.0, -2.0 }, parameters);
    EXPECT_DOUBLE_EQ (first.loudnessTrimDb, -7.0);
    EXPECT_NEAR (first.ceilingTrimDb, -1.0 - guard, 1e-12);

    struct Case
    {
        const char* what;
        DeliveryGoal goal;
        std::vector<DeliveryPass> passes;
        double loudnessTrim, ceilingTrim;
    };
    // The ceiling trim the later cases start from, which equals the guard that firstTrims
    // subtracts.
    const double c0 = -guard;
    // Worked cases. Limiter idle: 3.1 dB, a slope of 1. Secant: (−16.5 + 19) / 3 ≈ 0.833 LU per
    // dB, so the remaining 0.5 LU gives 3 + 0.6 = 3.6. While limiting the slope is scaled by 0.75,
    // giving 3.8. A near-flat slope of 0.01 is raised to 0.15, giving 22.8. With the target at -12
    // the same clamp would step about 46.6 dB, so the step is capped at 20. Three passes with
    // differences of 5 then 1 level off at about -14.25, short of -12, so the secant of the last
    // two applies: 8 + 2 / 0.25 = 16.
    const Case cases[] = {
        { "limiter idle", { -16, -1 }, { pass (0, c0, -19.1, -1.5) }, 3.1, c0 },
        { "limiter working: smaller slope, overshoot grown", { -16, -1 }, { pass (0, c0, -19.0, -1.1) }, 3.0 / 0.7,
          -0.08 - (0.08 + 0.012 * 3.0 / 0.7) },
        { "secant through two passes", { -16, -1 }, { pass (0, c0, -19.0, -1.5), pass (3, c0, -16.5, -1.5) }, 3.0 + 0.5 / (2.5 / 3.0), c0 },
        { "secant flattened while limiting", { -16, -1 }, { pass (0, c0, -19.0, -1.5), pass (3, c0, -16.5, -1.1) },
          3.0 + 0.5 / (0.75 * 2.5 / 3.0), c0 },
        { "flat response: slope clamped", { -16, -1 }, { pass (0, c0, -19.0, -1.5), pass (3, c0, -18.97, -1.5) }, 3.0 + 2.97 / 0.15, c0 },
        { "step limited", { -12, -1 }, { pass (0, c0, -19.0, -1.5), pass (3, c0, -18.99, -1.5) }, 3.0 + 20.0, c0 },
        // L = -10 - 10 exp(-t / 10) reaches -12 at t = 10 ln 5.
        { "flattening response through three passes", { -12, -1 },
          { pass (0, c0, -20.000000000000, -1.5), pass (4, c0, -16.703200460356, -1.5), pass (8, c0, -14.493289641172, -1.5) }, 10.0 * std::log (5.0), c0 },
        { "flattening short of the target: secant", { -12, -1 },
          { pass (0, c0, -20.0, -1.5), pass (4, c0, -15.0, -1.5), pass (8, c0, -14.0, -1.5) }, 8.0 + 2.0 / 0.25, c0 },
        { "peak over: ceiling lowered by the overshoot", { -16, -1 }, { pass (1, c0, -16.0, -0.9) }, 1.0, -0.08 - 0.28 },
        { "ceiling never raised", { -16, -1 }, { pass (1, -0.5, -16.0, -1.6) }, 1.0, -0.5 },
    };
    // Each case gets the same parameters; only the passes and the goal change.
    for (const auto& c : cases)
    {
        const auto next = nextTrims (c.passes, c.goal, parameters);
        EXPECT_NEAR (next.loudnessTrimDb, c.loudnessTrim, 1e-6) << c.what;
        EXPECT_NEAR (next.ceilingTrimDb, c.ceilingTrim, 1e-6) << c.what;
    }
}

TEST (DeliveryPlan, BestPassPrefersMetThenWithinTheCeilingThenNearest)
{
    const DeliveryGoal goal { -16.0, -1.0 };
    // Passes 1 and 2 both land close to -16 under the ceiling; the exact hit at index 2 wins. In
    // the next case, pass 0 is exact but its -0.9 dBTP is over the ceiling, so -16.09 beats -17.0.
    // When every pass is over the ceiling, as in the last case, the pass at -0.8 is chosen over
    // the one at -0.5.
    EXPECT_EQ (bestPass ({ pass (0, 0, -19, -2), pass (3, 0, -16.08, -1.2), pass (3.2, 0, -16.0, -1.1) }, goal), 2u);
    EXPECT_EQ (bestPass ({ pass (0, 0, -16.0, -0.9), pass (3, 0, -16.09, -1.2), pass (3.2, 0, -17.0, -1.1) }, goal), 1u);
    EXPECT_EQ (bestPass ({ pass (0, 0, -16.0, -0.5), pass (3, 0, -16.3, -1.2) }, goal), 1u);
    EXPECT_EQ (bestPass ({ pass (0, 0, -17.0, -1.2), pass (3, 0, -16.3, -1.2) }, goal), 1u);
    EXPECT_EQ (bestPass ({ pass (0, 0, -16.0, -0.5), pass (3, 0, -16.0, -0.8) }, goal), 1u);
    // The margin: 0.03 dB under the ceiling is not enough.
    EXPECT_FALSE (ceilingMet (pass (0, 0, -16.0, -1.03), goal));
    // So the margin lies between 0.03 and 0.06 dB. An unmeasurable peak of minus infinity counts
    // as met.
    EXPECT_TRUE (ceilingMet (pass (0, 0, -16.0, -1.06), goal));
    EXPECT_TRUE (ceilingMet (pass (0, 0, -kInf, -kInf), goal));
}

// A final gain finishes a pass that lands near the goal: a cut of up to 2 dB, a lift only as far as
// the true peak stays 0.05 dB (and a little) under the ceiling.
TEST (DeliveryPlan, FinalGainFinishesPassesNearTheGoal)
{
    // Worked gains. At -14.8 LUFS a cut of 1.2 dB reaches -16. At -15.5 a cut of 0.5 also takes
    // the peak from -0.8 to -1.3. At -16.5 with a -1.1 peak, a 0.5 dB lift would end at -0.6 dBTP,
    // so nearestGain gives only -1 - 0.05 - 0.01 + 1.1 = 0.04. At -13.5 the 2.5 dB cut needed
    // exceeds the 2 dB cap, so the nearest gain is -2. An unmeasured pass gets 0.
    const DeliveryGoal goal { -16.0, -1.0 };
    struct Case
    {
        const char* what;
        DeliveryPass pass;
        std::optional<double> finishing;
        double nearest;
    };
    const Case cases[] = {
        { "loud: cut", pass (3, 0, -14.8, -1.1), -1.2, -1.2 },
        { "loud and over the ceiling: the cut mends both", pass (3, 0, -15.5, -0.8), -0.5, -0.5 },
        { "quiet with room under the ceiling: lift", pass (3, 0, -16.5, -3.0), 0.5, 0.5 },
        { "quiet against the ceiling: no lift", pass (3, 0, -16.5, -1.1), std::nullopt, 0.0 + (-1.0 - 0.05 - 0.01 + 1.1) },
        { "quiet and over: the peak first", pass (3, 0, -16.5, -0.7), std::nullopt, -1.0 - 0.05 - 0.01 + 0.7 },
        { "too loud for a final gain", pass (3, 0, -13.5, -1.1), std::nullopt, -2.0 },
        { "too quiet for a final gain", pass (3, 0, -18.5, -9.0), std::nullopt, 2.0 },
        { "unmeasured", pass (3, 0, -kInf, -kInf), std::nullopt, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto gain = finishingGain (c.pass, goal);
        EXPECT_EQ (gain.has_value(), c.finishing.has_value()) << c.what;
        // The value is compared only when both sides have one; a mismatch in has_value alone is
        // already reported above.
        if (gain && c.finishing)
        {
            EXPECT_NEAR (*gain, *c.finishing, 1.0e-9) << c.what;
        }
        EXPECT_NEAR (nearestGain (c.pass, goal), c.nearest, 1.0e-9) << c.what;
    }

    // The first pass a final gain finishes, as if the passes ran one after the other; without one,
    // the best pass.
    EXPECT_EQ (passToFinish ({ pass (1, 0, -17.9, -1.1), pass (3, 0, -14.6, -1.0), pass (4, 0, -15.3, -0.9) }, goal), 1u);
    // In the first list, pass 0 would need a 1.9 dB lift that its -1.1 dBTP peak cannot take,
    // while pass 1 needs a 1.4 dB cut, so pass 1 is chosen. In the second list, pass 1's 0.2 dB
    // lift would push its peak to -0.9, which is over the ceiling. No pass is finishable, so the
    // choice falls back to bestPass, which also picks 1.
    EXPECT_EQ (passToFinish ({ pass (1, 0, -17.9, -1.1), pass (3, 0, -16.2, -1.1) }, goal), 1u);

    // The opening passes: raised by 1.5 and 3.5 dB, 3 dB more for a mono output.
    const DeliveryGoal parameters { -18.0, -1.0 };
    const double first = firstTrims (goal, parameters).loudnessTrimDb;
    const auto stereo = openingTrims (goal, parameters, false);
    const auto mono = openingTrims (goal, parameters, true);
    ASSERT_EQ (stereo.size(), 2u);
    ASSERT_EQ (mono.size(), 2u);
    EXPECT_NEAR (stereo[0].loudnessTrimDb, first + 1.5, 1.0e-9);
    EXPECT_NEAR (stereo[1].loudnessTrimDb, first + 3.5, 1.0e-9);
    // The mono offset is 4.51 - 1.5 = 3.01 dB over the stereo one.
    EXPECT_NEAR (mono[0].loudnessTrimDb, first + 4.51, 1.0e-9);
}

// Whether to render again, from the loudness the passes measured against their trims.
TEST (DeliveryPlan, SearchStopsWhenMetFlatOrNoLongerHalvingTheError)
{
    // Slopes for the cases: (−13.0 + 13.1) / 4.4 ≈ 0.023 and −0.1 / −4 = 0.025 LU per dB are flat;
    // 1.3 / 4.4 ≈ 0.30 is not. A 0.2 dB step is too small to judge. For the fourth pass, the
    // errors 2, 1, 0.6 then 0.25 halve the last error (0.25 ≤ 0.3), so the search goes on; 0.4
    // then 0.25 do not, so it has converged. In the last case, the sixth pass halves 0.3 to 0.14,
    // yet the verdict is converged.
    const DeliveryGoal goal { -10.0, -1.0 };
    struct Case
    {
        const char* what;
        std::vector<DeliveryPass> passes;
        SearchVerdict verdict;
    };
    const Case cases[] = {
        { "met", { pass (6, 0, -13.0, -1.2), pass (10, 0, -10.05, -1.2) }, SearchVerdict::met },
        { "first pass short", { pass (6, 0, -13.1, -1.2) }, SearchVerdict::goOn },
        { "flat: 0.02 LU per dB", { pass (6, 0, -13.1, -1.2), pass (10.4, 0, -13.0, -1.2) }, SearchVerdict::flat },
        { "flat when trimming down", { pass (-6, 0, -8.0, -1.2), pass (-10, 0, -8.1, -1.2) }, SearchVerdict::flat },
        { "slow but moving: 0.3 LU per dB", { pass (6, 0, -13.1, -1.2), pass (10.4, 0, -11.8, -1.2) }, SearchVerdict::goOn },
        { "converging", { pass (6, 0, -12.0, -1.2), pass (8.9, 0, -10.3, -1.2) }, SearchVerdict::goOn },
        { "overshooting", { pass (6, 0, -12.0, -1.2), pass (9, 0, -9.5, -1.2) }, SearchVerdict::goOn },
        { "step too small to judge", { pass (6, 0, -10.3, -1.2), pass (6.2, 0, -10.3, -1.2) }, SearchVerdict::goOn },
        { "loudness met, peak over: not flat", { pass (6, 0, -10.5, -0.8), pass (7, 0, -10.0, -0.8) }, SearchVerdict::goOn },
        { "fourth pass halves the error",
          { pass (6, 0, -12.0, -1.2), pass (8, 0, -11.0, -1.2), pass (9, 0, -10.6, -1.2), pass (10, 0, -10.25, -1.2) },
          SearchVerdict::goOn },
        { "fourth pass does not halve the error",
          { pass (6, 0, -12.0, -1.2), pass (8, 0, -11.0, -1.2), pass (9, 0, -10.4, -1.2), pass (10, 0, -10.25, -1.2) },
          SearchVerdict::converged },
        { "sixth pass is the last",
          { pass (6, 0, -12, -1.2), pass (7, 0, -11, -1.2), pass (8, 0, -10.8, -1.2), pass (9, 0, -10.6, -1.2),
            pass (9.5, 0, -10.3, -1.2), pass (9.8, 0, -10.14, -1.2) },
          SearchVerdict::converged },
    };
    for (const auto& c : cases)
        EXPECT_EQ (searchVerdict (c.passes, goal), c.verdict) << c.what;

    // The loudness is printed to one decimal place. The pass's own trim of 10 dB does not appear
    // in the text.
    EXPECT_EQ (reachableReason (pass (10, 0, -13.1, -1.2), goal),
               "reaches at most -13.1 LUFS at -1.0 dBTP with these settings (target -10.0); a higher Drive or Density, "
               "or a lower target, gets closer");
}

TEST (DeliveryPlan, UnreachableWhenTheFirstPassCannotBeMeasured)
{
    // Both stats are fully or partly minus infinity. The reasons are distinguished by the stats,
    // the pass and the duration in seconds. A pass with a finite loudness gets no reason.
    LoudnessStats silent { -kInf, -kInf, -kInf, -kInf };
    LoudnessStats quiet { -kInf, -kInf, -80.0, -80.0 };
    EXPECT_TRUE (unreachableReason (pass (0, 0, -kInf, -kInf), silent, 10.0)->contains ("digital silence"));
    EXPECT_TRUE (unreachableReason (pass (0, 0, -kInf, -10.0), quiet, 0.3)->contains ("too short"));
    EXPECT_TRUE (unreachableReason (pass (0, 0, -kInf, -60.0), quiet, 10.0)->contains ("too quiet"));
    EXPECT_FALSE (unreachableReason (pass (0, 0, -19.0, -1.2), quiet, 10.0).has_value());
}

// Speech-like, music-like and mono programme delivered at their targets, also from a file that is
// converted to 48 kHz and back: the written files meet them by libebur128 and by an independent
// oversampled peak meter.
TEST (Delivery, ProgrammesMeetTheTargetAndTheCeiling)
{
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        juce::StringArray options;
        double target, ceiling;
        // Defaults to kFs. Only the 44.1 kHz case sets it, and its output is expected back at that
        // rate.
        double sampleRate = kFs;
    };
    const Case cases[] = {
        { "speech", atLoudness (speech (20, 0.25f), -20.0), {}, -16.0, -1.0 },
        { "music", atLoudness (music (20, 0.5f), -11.0), { "--target", "-23", "--ceiling", "-2" }, -23.0, -2.0 },
        { "mono speech", atLoudness (monoOf (speech (20, 0.25f)), -20.0), { "--target", "-10" }, -10.0, -1.0 },
        // 48 kHz material labelled 44.1 kHz: speech a little lower in pitch, at a rate that is converted.
        { "speech at 44.1 kHz", atLoudness (speech (20, 0.25f), -24.0, 44100.0), { "--ceiling", "-2" }, -16.0, -2.0, 44100.0 },
    };

    ScratchFolder dir ("delivery");
    for (const auto& c : cases)
    {
        const auto in = dir / "in.wav";
        const auto out = dir / "out.wav";
        const auto report = dir / "report.json";
        writeFile (in, c.audio, c.sampleRate, 24);
        auto args = c.options;
        // Per-case options come first, then the report and the two positional paths.
        args.addArray ({ "--report", report.getFullPathName(), in.getFullPathName(), out.getFullPathName() });
        // On failure the report's text is printed, so the reason for the failed delivery is
        // visible.
        ASSERT_EQ (runCommand (args), 0) << c.name << "\n" << report.loadFileAsString();

        const auto written = readFile (out);
        EXPECT_EQ (written.audio.getNumChannels(), c.audio.getNumChannels()) << c.name;
        EXPECT_EQ (written.sampleRate, c.sampleRate) << c.name;
        const auto stats = measure (written);
        // A second check on the peak that does not use the renderer's own meter.
        const double peak = oversampledPeakDb (written.audio, written.sampleRate);
        EXPECT_NEAR (stats.integratedLufs, c.target, kLoudnessToleranceLu) << c.name;
        EXPECT_LE (stats.truePeakDbtp, c.ceiling) << c.name;
        EXPECT_LE (peak, c.ceiling) << c.name;

        const auto delivery = readJson (report)["delivery"];
        EXPECT_TRUE ((bool) delivery["met"]) << c.name;
        EXPECT_EQ ((double) delivery["targetLufs"], c.target) << c.name;
        const auto* passes = delivery["passes"].getArray();
        ASSERT_NE (passes, nullptr);
        // The search must stay within its pass limit even when the target is met.
        EXPECT_LE (passes->size(), kMaxPasses) << c.name;
        std::cout << c.name << ": " << stats.integratedLufs << " LUFS, " << stats.truePeakDbtp << " dBTP (soxr 4x "
                  << peak << "), " << passes->size() << " passes" << std::endl;
    }
}

// The opening passes side by side (one batch job on a spare core) or one after the other
// (two jobs at once) deliver the same bytes: speech, finished by the second opening pass, and
// music, finished by the first.
TEST (Delivery, SameFileWithPassesSideBySideOrOneAfterTheOther)
{
    ScratchFolder dir ("side-by-side");
    writeFile (dir / "speech.wav", atLoudness (speech (8, 0.25f), -20.0), kFs, 24);
    writeFile (dir / "music.wav", atLoudness (music (8, 0.5f), -11.0), kFs, 24);
    // The two runs write into separate folders named after the job count, so the outputs can be
    // compared byte for byte.
    for (const auto* jobs : { "1", "2" })
    {
        ASSERT_TRUE ((dir / jobs).createDirectory());
        juce::String error;
        auto options = parseArguments ({ "--jobs", jobs, "-o", (dir / jobs).getFullPathName(), (dir / "speech.wav").getFullPathName(),
                                         (dir / "music.wav").getFullPathName() }, error);
        ASSERT_TRUE (options) << error;
        // Keeps batch progress output out of the test log.
        options->quiet = true;
        ASSERT_EQ (runBatch (*options), 0) << jobs;
    }
    for (const auto* name : { "speech.wav", "music.wav" })
    {
        juce::MemoryBlock one, two;
        ASSERT_TRUE ((dir / "1").getChildFile (name).loadFileAsData (one)) << name;
        ASSERT_TRUE ((dir / "2").getChildFile (name).loadFileAsData (two)) << name;
        // Exact byte equality: the number of jobs running at once must not change a single sample
        // or header byte.
        EXPECT_TRUE (one == two) << name;
        EXPECT_NEAR (measure (readFile ((dir / "1").getChildFile (name))).integratedLufs, -16.0, kLoudnessToleranceLu) << name;
    }
}

// Programme so dense that the processor holds it short of the target: delivery stops once the
// trim no longer moves it, writes the nearest pass and says what these settings reach.
TEST (Delivery, HeldProgrammeStopsWithWhatItReaches)
{
    ScratchFolder dir ("held");
    const auto in = dir / "dense.wav";
    const auto out = dir / "out.wav";
    const auto report = dir / "report.json";
    // A -5 LUFS target on this clipped, low-heavy noise cannot be reached under a -1 dBTP ceiling.
    writeFile (in, denseNoise (20), kFs, 24);
    // Captured so the single warning line can be compared exactly with what is printed.
    testing::internal::CaptureStderr();
    EXPECT_EQ (runCommand ({ "--target", "-5", "--ceiling", "-1", "--report", report.getFullPathName(), in.getFullPathName(),
                             out.getFullPathName() }), kExitTargetNotMet);
    const auto stderrText = juce::String (testing::internal::GetCapturedStderr());

    const auto delivery = readJson (report)["delivery"];
    // The flat verdict has to stop the search by the third pass.
    EXPECT_LE (delivery["passes"].getArray()->size(), 3);
    const double reachable = delivery["reachableLufs"];
    const auto written = measure (readFile (out));
    // The written file is the nearest pass, so its loudness matches the reported reachable value.
    EXPECT_NEAR (written.integratedLufs, reachable, 0.01);
    EXPECT_LT (reachable, -5.0 - kLoudnessToleranceLu);
    EXPECT_LE (written.truePeakDbtp, -1.0);
    // Formatted to one decimal place, matching what reachableReason prints.
    const auto line = "tavrinq7s-render: dense.wav: reaches at most " + juce::String (reachable, 1)
                      + " LUFS at -1.0 dBTP with these settings (target -5.0); a higher Drive or Density, or a lower "
                        "target, gets closer\n";
    EXPECT_EQ (stderrText, line);
    // The report keeps the same reason, without the program and file name prefix.
    EXPECT_EQ (delivery["reason"].toString() + "\n", line.fromFirstOccurrenceOf ("dense.wav: ", false, false));
}

// Programme that cannot be measured is still written, once, with status 3 and the reason.
TEST (Delivery, UnmeasurableProgrammeIsWrittenWithItsOwnStatus)
{
    juce::AudioBuffer<float> silence (2, 3 * kFs);
    silence.clear();
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        const char* reason;
    };
    auto tooShort = speech (1, 0.25f);
    // Passing true keeps the first quarter second of the one-second speech and drops the rest.
    tooShort.setSize (2, kFs / 4, true);
    const Case cases[] = {
        { "silence", silence, "digital silence" },
        { "too short", tooShort, "too short" },
    };

    ScratchFolder dir ("undeliverable");
    for (const auto& cc : cases)
    {
        const auto* c = &cc;
        const auto in = dir / "in.wav";
        const auto out = dir / "out.wav";
        const auto report = dir / "report.json";
        // Removes the previous case's output, so existsAsFile proves this run wrote the file.
        out.deleteFile();
        writeFile (in, c->audio, kFs, 24);
        EXPECT_EQ (runCommand ({ "--report", report.getFullPathName(), in.getFullPathName(), out.getFullPathName() }),
                   kExitTargetNotMet) << c->name;
        EXPECT_TRUE (out.existsAsFile()) << c->name;
        const auto delivery = readJson (report)["delivery"];
        EXPECT_FALSE ((bool) delivery["met"]) << c->name;
        EXPECT_TRUE (delivery["reason"].toString().contains (c->reason)) << c->name << ": " << delivery["reason"].toString();
        // Nothing after the opening round: one pass, or two rendered side by side.
        const auto& passes = *delivery["passes"].getArray();
        EXPECT_LE (passes.size(), 2) << c->name;
        for (const auto& p : passes)
            EXPECT_EQ ((bool) p["speculative"], passes.size() == 2) << c->name;
    }
}

// --single-pass writes what the plug-in produces, bit for bit: the processor run block by block as
// a host runs it gives the same samples (--no-align, 32-bit float output).
TEST (Delivery, SinglePassIsThePluginsOwnOutput)
{
    ScratchFolder dir ("single-pass");
    const auto in = dir / "in.wav";
    const auto input = speech (6, 0.25f);
    // Written as 32-bit float, so reading the input back loses nothing before processing.
    writeFile (in, input, kFs, 32);
    const auto out = dir / "out.wav";
    const auto report = dir / "report.json";
    // --no-align and 32-bit float output keep the written samples identical to what the plug-in
    // produced. A block size of 512 matches the loop below.
    ASSERT_EQ (runCommand ({ "--single-pass", "--no-align", "--block", "512", "--bits", "32f", "--report",
                             report.getFullPathName(), in.getFullPathName(), out.getFullPathName() }), 0);
    const auto delivery = readJson (report)["delivery"];
    EXPECT_TRUE ((bool) delivery["singlePass"]);
    EXPECT_EQ (delivery["passes"].getArray()->size(), 1);

    TavrinQ7AudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, kFs, 512);
    processor.prepareToPlay (kFs, 512);
    auto expected = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < expected.getNumSamples(); start += 512)
    {
        const int n = std::min (512, expected.getNumSamples() - start);
        // This AudioBuffer refers to the channel data of expected, starting at start, so
        // processBlock works in place. The last block may be shorter than 512.
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
    }
    const auto written = readFile (out);
    ASSERT_EQ (written.audio.getNumSamples(), expected.getNumSamples());
    int differing = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            differing += written.audio.getSample (ch, i) != expected.getSample (ch, i);
    EXPECT_EQ (differing, 0);
}
