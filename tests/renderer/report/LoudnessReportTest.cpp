/*
 * Renders a hot demo programme through the command line once at 48 kHz and once at 44.1 kHz, each
 * with a report, a meter log and a plot, and checks those files. RenderedDemo writes both inputs
 * and runs both renders in its constructor; each check function then reads the files it needs by
 * name through file() and report(). The test builds one RenderedDemo, stops if any render failed,
 * and runs each check inside its own trace, so a failure names the check.
 */
#include "RenderTestUtils.h"

#include "input/DemoProgramme.h"
#include "report/LoudnessAnalyser.h"
#include "chain/MeterReadings.h"
#include "chain/Resampler.h"
#include "processor/PathDelay.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Collects a stream into a buffer.
struct BufferSink : StereoSink
{
    juce::AudioBuffer<float> audio { 2, 0 };
    int frames = 0;
    void push (const float* l, const float* r, int n) override
    {
        // Existing samples are kept and the buffer grows by n frames at each push; the extra space
        // is not cleared because the copies below fill it.
        audio.setSize (2, frames + n, true, false, true);
        audio.copyFrom (0, frames, l, n);
        audio.copyFrom (1, frames, r, n);
        frames += n;
    }
    void finish() override {}
};

LoudnessStats measure (const juce::String& path)
{
    const juce::File file (path);
    const auto f = readFile (file);
    // The analyser runs at the file's own rate and channel count, so the same function measures
    // both renders.
    LoudnessAnalyser analyser (f.audio.getNumChannels(), f.sampleRate);
    analyser.add (f.audio.getArrayOfReadPointers(), f.audio.getNumSamples());
    return analyser.getStats();
}

// The demo programme 12 dB hot (float files, peaks near +10 dBTP, so the limiter works at the
// ceiling) at 48 kHz and, converted, at 44.1 kHz, each rendered once with a report, a meter log
// and a plot.
struct RenderedDemo
{
    RenderedDemo()
    {
        auto programme = makeDemoProgramme();
        // A gain of 4 is +12.04 dB.
        programme.applyGain (4.0f);
        // 32-bit float keeps the peaks above 0 dBFS that the limiter is meant to face.
        writeFile (dir / "demo48.wav", programme, 48000.0, 32);

        BufferSink converted;
        {
            Resampler toCd (48000.0, 44100.0, converted);
            // finish flushes the resampler's remaining output into converted before its buffer is
            // written out.
            toCd.push (programme.getReadPointer (0), programme.getReadPointer (1), programme.getNumSamples());
            toCd.finish();
        }
        writeFile (dir / "demo44.wav", converted.audio, 44100.0, 32);

        // Both renders run even if the first fails, because runCommand is evaluated before the &&
        // with ok; ok ends false if either returned nonzero.
        for (const juce::String rate : { "48", "44" })
            ok = runCommand ({ "--single-pass", file ("demo", rate, ".wav"), file ("out", rate, ".wav"), "--report", file ("report", rate, ".json"),
                               "--meter-log", file ("log", rate, ".csv"), "--plot", file ("plot", rate, ".png") })
                     == 0
                 && ok;
    }

    juce::String file (const char* name, const juce::String& rate, const char* extension) const
    {
        return (dir / (name + rate + extension)).getFullPathName();
    }

    juce::var report (const juce::String& rate) const { return juce::JSON::parse (juce::File (file ("report", rate, ".json"))); }

    ScratchFolder dir { "demo" };
    bool ok = true;
};

void checkLoudnessAgreesAcrossRatesUnderTheCeiling (const RenderedDemo& demo)
{
    // Both outputs are measured independently of the reports.
    const auto at48 = measure (demo.file ("out", "48", ".wav"));
    const auto at44 = measure (demo.file ("out", "44", ".wav"));
    std::cout << "output at 48 kHz: " << at48.integratedLufs << " LUFS, " << at48.truePeakDbtp << " dBTP; at 44.1 kHz: "
              << at44.integratedLufs << " LUFS, " << at44.truePeakDbtp << " dBTP\n";
    // The two rates must agree within 0.1 LU.
    EXPECT_NEAR (at44.integratedLufs, at48.integratedLufs, 0.1);
    EXPECT_LT (at44.truePeakDbtp, -1.0); // the default "True Peak dBFS" ceiling
    EXPECT_LT (at48.truePeakDbtp, -1.0);
}

void checkReportContents (const RenderedDemo& demo)
{
    const auto r = demo.report ("44");
    const auto measured = measure (demo.file ("out", "44", ".wav"));
    // The report's output figures must agree with an independent measurement of the written file
    // within 0.01.
    EXPECT_NEAR ((double) r["output"]["integratedLufs"], measured.integratedLufs, 0.01);
    EXPECT_NEAR ((double) r["output"]["truePeakDbtp"], measured.truePeakDbtp, 0.01);
    for (const char* side : { "input", "output" })
        for (const char* key : { "integratedLufs", "loudnessRangeLu", "truePeakDbtp", "samplePeakDbfs" })
            EXPECT_TRUE (r[side][key].isDouble() || r[side][key].isInt()) << side << "." << key;

    for (const char* key : { "finalLongTermLufs", "maxMomentaryLufs", "maxShortTermLufs" })
    {
        const double v = r["readouts"][key];
        // Each readout must be a real level between -40 and 0 LUFS, not a floor value or a
        // placeholder.
        EXPECT_TRUE (v > -40.0 && v < 0.0) << key << " = " << v;
    }
    // The momentary window (400 ms) is shorter than the short-term window (3 s), so its maximum
    // can only be equal or higher.
    EXPECT_GE ((double) r["readouts"]["maxMomentaryLufs"], (double) r["readouts"]["maxShortTermLufs"]);

    const auto& parameters = r["settings"]["parameters"];
    ASSERT_NE (parameters.getDynamicObject(), nullptr);
    // The default preset's 16 parameters are reported, with a -16 LUFS target; processing runs at
    // 48 kHz, so the 44.1 kHz input is marked as resampled.
    EXPECT_EQ (parameters.getDynamicObject()->getProperties().size(), 16);
    EXPECT_EQ ((double) parameters["LUFS Target"], -16.0);
    EXPECT_EQ (r["settings"]["preset"].toString(), "default_-16LUFS");
    EXPECT_EQ ((double) r["settings"]["processingRateHz"], 48000.0);
    EXPECT_TRUE ((bool) r["settings"]["resampled"]);
    EXPECT_EQ ((double) r["sampleRateHz"], 44100.0);
    EXPECT_NEAR ((double) r["durationSeconds"], 30.0, 0.001);
    EXPECT_GT ((double) r["speedTimesRealTime"], 0.0);
}

// The report's integrated loudness and true peak agree with ffmpeg's ebur128 filter on the file.
void checkReportAgreesWithFfmpeg (const RenderedDemo& demo)
{
    // Only these two fixed paths are tried; if neither holds ffmpeg, the comparison is skipped
    // rather than failed.
    const auto ffmpeg = juce::File ("/usr/bin/ffmpeg").existsAsFile() ? juce::File ("/usr/bin/ffmpeg")
                                                                        : juce::File ("/usr/local/bin/ffmpeg");
    if (! ffmpeg.existsAsFile())
    {
        std::cout << "ffmpeg not installed: comparison skipped\n";
        return;
    }
    for (const juce::String rate : { "48", "44" })
    {
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { ffmpeg.getFullPathName(), "-hide_banner", "-nostats", "-i",
                                                        demo.file ("out", rate, ".wav"), "-af", "ebur128=peak=true",
                                                        "-f", "null", "-" },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        const auto text = process.readAllProcessOutput();
        // Only the text after the last "Summary:" is parsed; the numbers after "I:" and "Peak:"
        // are its integrated loudness and true peak.
        const auto summary = text.fromLastOccurrenceOf ("Summary:", false, false);
        ASSERT_TRUE (summary.contains ("LUFS") && summary.contains ("Peak:")) << text;
        const double integrated = summary.fromFirstOccurrenceOf ("I:", false, false).trim().getDoubleValue();
        const double truePeak = summary.fromFirstOccurrenceOf ("Peak:", false, false).trim().getDoubleValue();

        const auto r = demo.report (rate);
        std::cout << rate << " kHz output: report " << (double) r["output"]["integratedLufs"] << " LUFS, "
                  << (double) r["output"]["truePeakDbtp"] << " dBTP; ffmpeg " << integrated << " LUFS, " << truePeak
                  << " dBTP\n";
        EXPECT_NEAR ((double) r["output"]["integratedLufs"], integrated, 0.1) << rate;
        // True peak is allowed 0.2 dB, since the two meters' oversampling may differ.
        EXPECT_NEAR ((double) r["output"]["truePeakDbtp"], truePeak, 0.2) << rate;
    }
}

void checkMeterLogColumnsAndRows (const RenderedDemo& demo)
{
    for (const juce::String rate : { "48", "44" })
    {
        juce::StringArray lines;
        lines.addLines (juce::File (demo.file ("log", rate, ".csv")).loadFileAsString());
        lines.removeEmptyStrings();
        // One header plus 300 rows: 30 seconds at one row every 0.1 s.
        ASSERT_EQ (lines.size(), 1 + 300) << rate;
        EXPECT_EQ (lines[0], "time_s,momentary_lufs,short_term_lufs,long_term_lufs,low_gr_db,mid_gr_db,presence_gr_db,"
                             "high_gr_db,limiter_gr_db,leveller_gr_db,freeze_gate,second_indicator");
        for (int i = 1; i < lines.size(); ++i)
        {
            const auto fields = juce::StringArray::fromTokens (lines[i], ",", "");
            ASSERT_EQ (fields.size(), 12) << lines[i];
            // Row i is stamped at i × 0.1 s less the processing path delay converted to seconds at
            // 48 kHz, at both output rates.
            EXPECT_NEAR (fields[0].getDoubleValue(), 0.1 * i - tavrin::kPathDelaySamples / 48000.0, 1e-6) << lines[i];
            // Columns 4 to 9 are gain reductions, never positive; the last two are flags, each 0
            // or 1.
            for (int k = 4; k < 10; ++k)
                EXPECT_LE (fields[k].getDoubleValue(), 0.0) << lines[i];
            for (int k = 10; k < 12; ++k)
                EXPECT_TRUE (fields[k] == "0" || fields[k] == "1") << lines[i];
        }
    }
}

void checkPlotIsAPngOfTheDrawnSize (const RenderedDemo& demo)
{
    const auto image = juce::ImageFileFormat::loadFrom (juce::File (demo.file ("plot", "48", ".png")));
    ASSERT_TRUE (image.isValid());
    // The plot is expected at exactly 1600 by 1000 pixels.
    EXPECT_EQ (image.getWidth(), 1600);
    EXPECT_EQ (image.getHeight(), 1000);
}
} // namespace

// One render per rate serves every check of the whole chain.
TEST (RenderedDemo, At44k1And48k)
{
    const RenderedDemo demo;
    // Every check reads these renders' files, so a failed render stops the test here.
    ASSERT_TRUE (demo.ok);
    {
        SCOPED_TRACE ("loudness across rates and the true-peak ceiling");
        checkLoudnessAgreesAcrossRatesUnderTheCeiling (demo);
    }
    {
        SCOPED_TRACE ("report contents");
        checkReportContents (demo);
    }
    {
        SCOPED_TRACE ("report against ffmpeg");
        checkReportAgreesWithFfmpeg (demo);
    }
    {
        SCOPED_TRACE ("meter log");
        checkMeterLogColumnsAndRows (demo);
    }
    {
        SCOPED_TRACE ("plot");
        checkPlotIsAPngOfTheDrawnSize (demo);
    }
}
