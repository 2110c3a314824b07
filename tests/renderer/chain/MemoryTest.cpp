/*
 * Checks that the renderer's peak memory does not grow with the length of its input. Each test
 * runs the real binary as a child process twice, once on a short and once on a long input, with
 * the same options. It compares the two peak resident sizes that peakMegabytesOfRender reports. A
 * file render with meter log, plot and JSON report enabled is compared with a ten-times-longer
 * one, and a raw stdin stream of three minutes with one of an hour.
 */
#include "RenderTestUtils.h"

#include <iostream>

using namespace tavrin::render::test;

namespace
{
// Writes `seconds` of stereo noise at 48 kHz, 24 bits, in pieces.
void writeLongFile (const juce::File& file, int seconds)
{
    // The writer below takes over this stream only when it is created, hence the release after the
    // null check.
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    // One second of noise is built once and written repeatedly, so the test itself holds only one
    // second whatever the file's length.
    const auto second = noise (2, 48000, 0.2f, 9);
    for (int s = 0; s < seconds; ++s)
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (second, 0, second.getNumSamples()));
}
} // namespace

// The renderer streams: a file ten times longer needs no more memory (holding it whole would
// take about 90 MB more for input and output).
TEST (Memory, DoesNotGrowWithTheFilesLength)
{
    ScratchFolder dir ("memory");
    writeLongFile (dir / "short.wav", 10);
    writeLongFile (dir / "long.wav", 100);

    // Every side output is turned on, so any memory they keep per second of input counts in the
    // peak as well.
    const auto extras = [&dir] (const char* name) {
        return juce::StringArray { "--meter-log", (dir / (juce::String (name) + ".csv")).getFullPathName(), "--plot",
                                   (dir / (juce::String (name) + ".png")).getFullPathName(), "--report",
                                   (dir / (juce::String (name) + ".json")).getFullPathName() };
    };
    auto shortArgs = extras ("short");
    shortArgs.addArray ({ (dir / "short.wav").getFullPathName(), (dir / "short-out.flac").getFullPathName() });
    auto longArgs = extras ("long");
    longArgs.addArray ({ (dir / "long.wav").getFullPathName(), (dir / "long-out.flac").getFullPathName() });

    const double shortMb = peakMegabytesOfRender (shortArgs);
    const double longMb = peakMegabytesOfRender (longArgs);
    // A render that failed reports -1, so these assertions separate a failed run from a large one.
    ASSERT_GT (shortMb, 0.0);
    ASSERT_GT (longMb, 0.0);
    std::cout << "peak memory: 10 s " << shortMb << " MB, 100 s " << longMb << " MB\n";
    // 5 MB of slack allows for allocator noise while staying well below what holding a 100-second
    // file would add.
    EXPECT_LT (longMb - shortMb, 5.0) << "10 s: " << shortMb << " MB, 100 s: " << longMb << " MB";
}

// A stream of any length runs in the same memory: an hour through a pipe needs no more than three
// minutes.
TEST (Memory, StreamStaysFlatForAnHour)
{
    const auto feedNoise = [] (int minutes) {
        // Runs in the parent process and writes into the child's stdin pipe until the given
        // minutes of audio are written or a write fails.
        return [minutes] (int fd) {
            // 2 * 48000 interleaved 16-bit samples make one second of stereo at 48 kHz.
            std::vector<std::int16_t> chunk (2 * 48000);
            std::uint32_t state = 12345u;
            for (int second = 0; second < minutes * 60; ++second)
            {
                for (auto& s : chunk)
                {
                    // A 32-bit linear congruential step, wrapping modulo 2^32 as unsigned
                    // arithmetic does, with a fixed start so both runs feed identical audio.
                    state = state * 1664525u + 1013904223u;
                    // The top 16 bits give 0 to 65535, centred to -32768 to 32767 and divided by 8
                    // to about ±4096.
                    s = (std::int16_t) (((std::int32_t) (state >> 16) - 32768) / 8); // about -23 dBFS RMS
                }
                const auto* bytes = reinterpret_cast<const char*> (chunk.data());
                // write may accept fewer bytes than asked, so the loop resumes from where it
                // stopped.
                for (size_t done = 0, size = chunk.size() * sizeof (std::int16_t); done < size;)
                {
                    const auto n = write (fd, bytes + done, size - done);
                    // A failed or zero-length write, such as when the child has gone, ends the
                    // feed instead of spinning.
                    if (n <= 0)
                        return;
                    done += (size_t) n;
                }
            }
        };
    };
    // Raw interleaved s16le at 48 kHz in two channels, read from stdin and written to stdout,
    // which the child sends to /dev/null because a feed is given.
    const juce::StringArray args { "--raw", "s16le", "--rate", "48000", "--channels", "2", "-", "-" };
    const double shortMb = peakMegabytesOfRender (args, feedNoise (3));
    const double hourMb = peakMegabytesOfRender (args, feedNoise (60));
    ASSERT_GT (shortMb, 0.0);
    ASSERT_GT (hourMb, 0.0);
    std::cout << "peak memory of a stream: 3 min " << shortMb << " MB, 60 min " << hourMb << " MB\n";
    EXPECT_LT (hourMb - shortMb, 5.0);
}
