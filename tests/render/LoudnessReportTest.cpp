/*
 * Checks the renderer's loudness report, meter log and plot against independent measurements. A
 * suite fixture renders the demo programme once at 48 kHz and once after conversion to 44.1 kHz,
 * keeping the exit statuses. Each test then reads the files from the shared scratch folder.
 * measure runs the LoudnessAnalyser over a whole file, and ffmpeg's ebur128 filter gives a second
 * measurement when installed. A separate test renders noise of an odd length to check the meter
 * log's last row.
 */
#include "RenderTestUtils.h"

#include "DemoProgramme.h"
#include "LoudnessAnalyser.h"
#include "MeterReadings.h"
#include "Resampler.h"

#include <juce_graphics/juce_graphics.h>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Collects a stream into a buffer.
struct BufferSink : StereoSink
{
    // Starts with two channels and no samples; frames is the write position.
    juce::AudioBuffer<float> audio { 2, 0 };
    int frames = 0;
    void push (const float* l, const float* r, int n) override
    {
        // Grows the buffer by n keeping what it holds, then appends both channels at the old end;
        // after pushes of 100 and 50 frames the second lands at 100 and frames becomes 150.
        audio.setSize (2, frames + n, true, false, true);
        audio.copyFrom (0, frames, l, n);
        audio.copyFrom (1, frames, r, n);
        frames += n;
    }
    void finish() override {}
};

LoudnessStats measure (const juce::File& file)
{
    const auto f = readFile (file);
    // Analyses the whole file in one call, at the file's own channel count and rate.
    LoudnessAnalyser analyser (f.audio.getNumChannels(), f.sampleRate);
    analyser.add (f.audio.getArrayOfReadPointers(), f.audio.getNumSamples());
    return analyser.getStats();
}

// The demo programme at 48 kHz and, converted, at 44.1 kHz, each rendered once with a report, a
// meter log and a plot.
class RenderedDemo : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<ScratchFolder> ("demo");
        const auto programme = makeDemoProgramme();
        writeFile (*dir / "demo48.wav", programme, 48000.0, 32);

        // The converted stream collects here; finish is called and the resampler's scope ends
        // before the buffer is written to disk.
        BufferSink converted;
        {
            Resampler toCd (48000.0, 44100.0, converted);
            toCd.push (programme.getReadPointer (0), programme.getReadPointer (1), programme.getNumSamples());
            toCd.finish();
        }
        writeFile (*dir / "demo44.wav", converted.audio, 44100.0, 32);

        // Both rates share one command; the suffix picks demo48 and out48 or their 44 forms, with
        // a report, meter log and plot per render.
        for (const char* rate : { "48", "44" })
        {
            const juce::String r (rate);
            statuses.push_back (runCommand ({ (*dir / ("demo" + r + ".wav")).getFullPathName(),
                                          (*dir / ("out" + r + ".wav")).getFullPathName(),
                                          "--report", (*dir / ("report" + r + ".json")).getFullPathName(),
                                          "--meter-log", (*dir / ("log" + r + ".csv")).getFullPathName(),
                                          "--plot", (*dir / ("plot" + r + ".png")).getFullPathName() }));
        }
    }

    // Drops the scratch folder once every test in the suite has run.
    static void TearDownTestSuite() { dir.reset(); }

    void SetUp() override
    {
        // Statuses are checked per test, so a failed render fails each test instead of the suite
        // setup.
        for (const int status : statuses)
            ASSERT_EQ (status, 0);
    }

    static juce::var report (const char* rate)
    {
        return juce::JSON::parse (*dir / ("report" + juce::String (rate) + ".json"));
    }

    // Static, so the renders happen once and every test in the suite shares them.
    static inline std::unique_ptr<ScratchFolder> dir;
    static inline std::vector<int> statuses;
};
} // namespace

TEST_F (RenderedDemo, SameProgrammeAt44k1And48kGivesTheSameLoudnessUnderTheCeiling)
{
    const auto at48 = measure (*dir / "out48.wav");
    const auto at44 = measure (*dir / "out44.wav");
    // The same programme at either rate must land within 0.1 LU, and both true peaks must stay
    // under the ceiling.
    EXPECT_NEAR (at44.integratedLufs, at48.integratedLufs, 0.1);
    EXPECT_LT (at44.truePeakDbtp, -1.0); // the default "True Peak dBFS" ceiling
    EXPECT_LT (at48.truePeakDbtp, -1.0);
}

TEST_F (RenderedDemo, ReportHoldsMeasurementsReadoutsSettingsAndSpeed)
{
    const auto r = report ("44");
    const auto measured = measure (*dir / "out44.wav");
    // The report's figures must match a fresh analysis of its own output file to within 0.01.
    EXPECT_NEAR ((double) r["output"]["integratedLufs"], measured.integratedLufs, 0.01);
    EXPECT_NEAR ((double) r["output"]["truePeakDbtp"], measured.truePeakDbtp, 0.01);
    for (const char* side : { "input", "output" })
        for (const char* key : { "integratedLufs", "loudnessRangeLu", "truePeakDbtp", "samplePeakDbfs" })
            EXPECT_TRUE (r[side][key].isDouble() || r[side][key].isInt()) << side << "." << key;

    for (const char* key : { "finalLongTermLufs", "maxMomentaryLufs", "maxShortTermLufs" })
    {
        const double v = r["readouts"][key];
        // Every readout must lie strictly between -40 and 0 LUFS.
        EXPECT_TRUE (v > -40.0 && v < 0.0) << key << " = " << v;
    }
    EXPECT_GE ((double) r["readouts"]["maxMomentaryLufs"], (double) r["readouts"]["maxShortTermLufs"]);

    const auto& parameters = r["settings"]["parameters"];
    ASSERT_NE (parameters.getDynamicObject(), nullptr);
    // All 16 parameters are listed, with the default target and preset name.
    EXPECT_EQ (parameters.getDynamicObject()->getProperties().size(), 16);
    EXPECT_EQ ((double) parameters["LUFS Target"], -16.0);
    EXPECT_EQ (r["settings"]["preset"].toString(), "default_-16LUFS");
    // The 44.1 kHz file was processed at 48 kHz and resampled, while sampleRateHz reports the
    // file's own rate.
    EXPECT_EQ ((double) r["settings"]["processingRateHz"], 48000.0);
    EXPECT_TRUE ((bool) r["settings"]["resampled"]);
    EXPECT_EQ ((double) r["sampleRateHz"], 44100.0);
    // The demo programme is 30 s long, to within a millisecond.
    EXPECT_NEAR ((double) r["durationSeconds"], 30.0, 0.001);
    EXPECT_GT ((double) r["speedTimesRealTime"], 0.0);
}

// The report's integrated loudness and true peak agree with ffmpeg's ebur128 filter on the file.
TEST_F (RenderedDemo, ReportAgreesWithFfmpeg)
{
    // ffmpeg is looked for in two fixed places only; when absent the test is skipped, not failed.
    const auto ffmpeg = juce::File ("/usr/bin/ffmpeg").existsAsFile() ? juce::File ("/usr/bin/ffmpeg")
                                                                        : juce::File ("/usr/local/bin/ffmpeg");
    if (! ffmpeg.existsAsFile())
        GTEST_SKIP() << "ffmpeg not installed";

    for (const char* rate : { "48", "44" })
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { ffmpeg.getFullPathName(), "-hide_banner", "-nostats", "-i",
                                                        (*dir / ("out" + juce::String (rate) + ".wav")).getFullPathName(),
                                                        "-af", "ebur128=peak=true", "-f", "null", "-" },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto text = process.readAllProcessOutput();
        // Only the text after the last Summary: is read; getDoubleValue takes the leading number
        // after I: and after Peak:, so the units that follow are ignored.
        const auto summary = text.fromLastOccurrenceOf ("Summary:", false, false);
        const double integrated = summary.fromFirstOccurrenceOf ("I:", false, false).trim().getDoubleValue();
        const double truePeak = summary.fromFirstOccurrenceOf ("Peak:", false, false).trim().getDoubleValue();
        // Checked after parsing, so a missing summary fails with the whole ffmpeg output shown.
        ASSERT_TRUE (summary.contains ("LUFS") && summary.contains ("Peak:")) << text;

        const auto r = report (rate);
        EXPECT_NEAR ((double) r["output"]["integratedLufs"], integrated, 0.1) << rate;
        // True peak gets the wider tolerance, 0.2 dB against 0.1 LU for loudness.
        EXPECT_NEAR ((double) r["output"]["truePeakDbtp"], truePeak, 0.2) << rate;
    }
}

TEST_F (RenderedDemo, MeterLogHasTheColumnsAndOneRowPer100ms)
{
    for (const char* rate : { "48", "44" })
    {
        juce::StringArray lines;
        lines.addLines ((*dir / ("log" + juce::String (rate) + ".csv")).loadFileAsString());
        lines.removeEmptyStrings();
        // A header plus one row per 100 ms: 30 s gives 300 rows.
        ASSERT_EQ (lines.size(), 1 + 300) << rate;
        EXPECT_EQ (lines[0], "time_s,momentary_lufs,short_term_lufs,long_term_lufs,low_gr_db,mid_gr_db,presence_gr_db,"
                             "high_gr_db,limiter_gr_db,leveller_gr_db,freeze_gate,second_indicator");
        for (int i = 1; i < lines.size(); ++i)
        {
            const auto fields = juce::StringArray::fromTokens (lines[i], ",", "");
            ASSERT_EQ (fields.size(), 12) << lines[i];
            // Each row is stamped with its end time, so row i reads 0.1 times i and the first row
            // is at 0.1, not 0.
            EXPECT_NEAR (fields[0].getDoubleValue(), 0.1 * i, 1e-6) << lines[i];
            // Columns 4 to 9 are gain reductions and must not be positive; columns 10 and 11 are
            // flags written as 0 or 1.
            for (int k = 4; k < 10; ++k)
                EXPECT_LE (fields[k].getDoubleValue(), 0.0) << lines[i];
            for (int k = 10; k < 12; ++k)
                EXPECT_TRUE (fields[k] == "0" || fields[k] == "1") << lines[i];
        }
    }
}

TEST_F (RenderedDemo, PlotIsAPngOfTheDrawnSize)
{
    const auto image = juce::ImageFileFormat::loadFrom (*dir / "plot48.png");
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1600);
    EXPECT_EQ (image.getHeight(), 1000);
}

// A programme that is not a whole number of 100 ms ends with a shorter row at its own end.
TEST (MeterLog, LastRowCoversTheRemainder)
{
    ScratchFolder dir ("meterlog");
    writeFile (dir / "in.wav", noise (2, 112455, 0.2f), 44100.0, 24); // 2.55 s
    ASSERT_EQ (runCommand ({ (dir / "in.wav").getFullPathName(), (dir / "out.wav").getFullPathName(), "--meter-log",
                         (dir / "log.csv").getFullPathName() }),
               0);
    juce::StringArray lines;
    lines.addLines ((dir / "log.csv").loadFileAsString());
    lines.removeEmptyStrings();
    // 112455 samples at 44100 Hz is 2.55 s: 25 full rows up to 2.5 s and one 50 ms row, so 26 rows
    // under the header.
    ASSERT_EQ (lines.size(), 1 + 26);
    // Times are written with three decimals, so the last full row and the short one are compared
    // as text.
    EXPECT_EQ (lines[25].upToFirstOccurrenceOf (",", false, false), "2.500");
    EXPECT_EQ (lines[26].upToFirstOccurrenceOf (",", false, false), "2.550");
}
