#include "RenderTestUtils.h"

#include "processor/PathDelay.h"

#include <ebur128.h>

#include <iostream>

using namespace tavrin;
using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
struct LogRow
{
    double time;
    juce::String momentary, shortTerm; // as written: a number or -inf
};

std::vector<LogRow> readLog (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    std::vector<LogRow> rows;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], ",", "");
        rows.push_back ({ fields[0].getDoubleValue(), fields[1], fields[2] });
    }
    return rows;
}

// The renderer on a file with a meter log (one pass unless `delivered`); the log's rows.
std::vector<LogRow> renderWithLog (const ScratchFolder& dir, const juce::AudioBuffer<float>& input, double sampleRate,
                                   const juce::StringArray& options, int bits = 32, bool delivered = false)
{
    const auto in = dir / "in.wav";
    const auto log = dir / "log.csv";
    writeFile (in, input, sampleRate, bits);
    auto args = options;
    if (! delivered)
        args.add ("--single-pass");
    args.addArray ({ "--meter-log", log.getFullPathName(), in.getFullPathName(), (dir / "out.wav").getFullPathName() });
    EXPECT_EQ (runCommand (args), 0);
    return readLog (log);
}

// Noise at `lowGain`, `highGain` from 4 s to 7 s, then `lowGain` again to 10 s.
juce::AudioBuffer<float> levelStep (double sampleRate, float lowGain, float highGain)
{
    auto audio = noise (2, (int) (10.0 * sampleRate), 1.0f, 5);
    audio.applyGain (lowGain);
    audio.applyGain ((int) (4.0 * sampleRate), (int) (3.0 * sampleRate), highGain / lowGain);
    return audio;
}
} // namespace

// At every row's time the log's momentary and short-term loudness equal libebur128's on the
// written file up to that time, across the steps up and down: the row carries the window that
// ends at its time, with and without alignment, and after delivery's final gain.
TEST (MeterLog, AgreesWithLibebur128AtEachRowTimeOnALevelStep)
{
    constexpr double rate = 48000.0;
    const auto input = levelStep (rate, 0.02f, 0.2f);
    ScratchFolder dir ("meterlog-ebur128");
    for (const juce::String label : { "aligned", "--no-align", "delivered" })
    {
        const bool delivered = label == "delivered";
        const auto rows = renderWithLog (dir, input, rate, label == "--no-align" ? juce::StringArray { label } : juce::StringArray(),
                                         32, delivered);
        const auto output = readFile (dir / "out.wav");
        ASSERT_EQ (rows.size(), 100u) << label;

        auto* state = ebur128_init (2, (unsigned long) rate, EBUR128_MODE_M | EBUR128_MODE_S);
        ASSERT_NE (state, nullptr);
        std::vector<float> interleaved;
        size_t fed = 0, compared = 0;
        double worst = 0.0;
        for (const auto& row : rows)
        {
            const auto end = (size_t) std::llround (row.time * rate);
            ASSERT_NEAR ((double) end, row.time * rate, 0.03) << label << ": row time " << row.time << " is not on a sample";
            ASSERT_LE (end, (size_t) output.audio.getNumSamples()) << label;
            interleaved.clear();
            for (size_t i = fed; i < end; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    interleaved.push_back (output.audio.getSample (ch, (int) i));
            ebur128_add_frames_float (state, interleaved.data(), end - fed);
            fed = end;
            if (row.time < 3.2) // the short-term window reaches back before the file's start
                continue;
            double momentary = 0.0, shortTerm = 0.0;
            ebur128_loudness_momentary (state, &momentary);
            ebur128_loudness_shortterm (state, &shortTerm);
            const double dm = std::abs (row.momentary.getDoubleValue() - momentary);
            const double ds = std::abs (row.shortTerm.getDoubleValue() - shortTerm);
            EXPECT_LE (dm, 0.05 + 0.01) << label << " at " << row.time << " s: log " << row.momentary << ", libebur128 " << momentary;
            EXPECT_LE (ds, 0.05 + 0.01) << label << " at " << row.time << " s: log " << row.shortTerm << ", libebur128 " << shortTerm;
            worst = std::max ({ worst, dm, ds });
            ++compared;
        }
        ebur128_destroy (&state);
        std::cout << label << ": " << compared << " rows, largest difference " << worst << " LU\n";
        EXPECT_GT (compared, 60u);
    }
}

// Rows run from the first window that ends within the file to the last; a window ending exactly
// at the file's end still gets its row, and the rows follow the processing rate's windows.
TEST (MeterLog, RowsCoverTheWindowsThatEndWithinTheFile)
{
    constexpr double aligned = -kPathDelaySamples / 48000.0;
    struct Case
    {
        double sampleRate;
        int frames;
        juce::StringArray options;
        size_t rows;
        double first, last;
    };
    const Case cases[] = {
        { 48000.0, 120000, { "--no-align" }, 25, 0.1, 2.5 },
        { 48000.0, 120000, {}, 25, 0.1 + aligned, 2.5 + aligned },
        { 44100.0, 112455, {}, 25, 0.1 + aligned, 2.5 + aligned }, // 2.55 s, processed at 48 kHz
        { 44100.0, 112455, { "--native-rate", "--no-align" }, 23, 4800 / 44100.0, 23 * 4800 / 44100.0 },
        { 48000.0, 4000, {}, 1, 0.1 + aligned, 0.1 + aligned },
        { 48000.0, 3000, {}, 0, 0.0, 0.0 },
    };
    ScratchFolder dir ("meterlog-rows");
    for (const auto& c : cases)
    {
        const auto label = juce::String (c.sampleRate) + " Hz, " + juce::String (c.frames) + " frames " + c.options.joinIntoString (" ");
        const auto rows = renderWithLog (dir, noise (2, c.frames, 0.2f), c.sampleRate, c.options, 24);
        ASSERT_EQ (rows.size(), c.rows) << label;
        if (rows.empty())
            continue;
        EXPECT_NEAR (rows.front().time, c.first, 1e-6) << label;
        EXPECT_NEAR (rows.back().time, c.last, 1e-6) << label;
    }
}
