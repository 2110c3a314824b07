#include "RenderTestUtils.h"

#include "stream/PcmStream.h"
#include "stream/StreamRender.h"

#include <cstdlib>
#include <sys/wait.h>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Runs a shell command line; returns its exit status.
int shell (const juce::String& command)
{
    const int status = std::system (("bash -c '" + command + "'").toRawUTF8());
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

juce::String render()
{
    return juce::String (TAVRIN_RENDER_BINARY) + " --quiet";
}

// A WAV stream as a live writer sends it: a header with `dataLength` in its length fields, then
// 24-bit PCM.
void writeStream (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, std::uint32_t dataLength)
{
    const PcmFormat format { rate, audio.getNumChannels(), PcmEncoding::s24 };
    auto bytes = streamingWavHeader (format);
    for (const int at : { 4, 40 })
        for (int i = 0; i < 4; ++i)
            bytes[(size_t) (at + i)] = (std::uint8_t) (dataLength >> (8 * i));
    const auto header = bytes.size();
    bytes.resize (header + (size_t) (audio.getNumSamples() * format.bytesPerFrame()));
    floatToPcm (audio.getArrayOfReadPointers(), format, bytes.data() + header, audio.getNumSamples());
    file.replaceWithData (bytes.data(), bytes.size());
}

// The samples after a 44-byte header, as the stream writes them.
juce::AudioBuffer<float> streamSamples (const juce::File& file, const PcmFormat& format, bool wavHeader = true)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const size_t skip = wavHeader ? 44 : 0;
    const int frames = data.getSize() > skip ? (int) ((data.getSize() - skip) / (size_t) format.bytesPerFrame()) : 0;
    juce::AudioBuffer<float> audio (2, frames);
    pcmToFloat (static_cast<const std::uint8_t*> (data.getData()) + skip, format, audio.getWritePointer (0),
                audio.getWritePointer (1), frames);
    return audio;
}

int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int frames)
{
    int differing = 0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < frames; ++i)
            differing += a.getSample (ch, i) != b.getSample (ch, i);
    return differing;
}
} // namespace

// Through a pipe, with either open length a streaming writer puts in its header, the processed
// sound equals the file render: the plug-in's delayed output, then the flushed tail. With --align
// at 44.1 kHz it equals the default (aligned) file render sample for sample.
TEST (StreamMode, PipedWavEqualsTheFileRender)
{
    ScratchFolder dir ("stream");
    struct Case
    {
        double rate;
        std::uint32_t dataLength;
        const char* streamOptions;
        const char* fileOptions;
    };
    const Case cases[] = {
        { 48000.0, 0u, "", "--no-align" },
        { 48000.0, 0xffffffffu, "", "--no-align" },
        { 44100.0, 0xffffffffu, "--align", "" },
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String (c.rate, 0) + " Hz, length " + juce::String::toHexString ((juce::int64) c.dataLength);
        const auto audio = atLoudness (speech (4, 0.25f), -20.0, c.rate);
        const auto stream = dir / "in.stream";
        const auto file = dir / "in.wav";
        writeStream (stream, audio, c.rate, c.dataLength);
        writeFile (file, audio, c.rate, 24);

        const auto streamed = dir / "streamed.wav";
        const auto rendered = dir / "rendered.wav";
        ASSERT_EQ (shell ("cat " + stream.getFullPathName() + " | " + render() + " " + c.streamOptions + " - - | cat > "
                          + streamed.getFullPathName()), 0) << name;
        ASSERT_EQ (shell (render() + " --single-pass " + c.fileOptions + " " + file.getFullPathName() + " "
                          + rendered.getFullPathName()), 0) << name;

        const auto expected = readFile (rendered).audio;
        const auto actual = streamSamples (streamed, { c.rate, 2, PcmEncoding::s24 });
        const int n = expected.getNumSamples();
        ASSERT_EQ (n, audio.getNumSamples()) << name;
        const bool aligned = juce::String (c.streamOptions).contains ("--align");
        // Not aligned: the delayed tail follows (1378 samples at 48 kHz).
        EXPECT_NEAR (actual.getNumSamples(), aligned ? n : n + 1378, aligned ? 1 : 0) << name;
        ASSERT_GE (actual.getNumSamples(), n) << name;
        EXPECT_EQ (differingSamples (expected, actual, n), 0) << name;
    }
}

// Headerless PCM in and out: the same samples as the WAV stream, without the header.
TEST (StreamMode, RawPcmRoundTrip)
{
    ScratchFolder dir ("stream-raw");
    const auto audio = speech (2, 0.25f);
    const PcmFormat s16 { 48000.0, 2, PcmEncoding::s16 };
    std::vector<std::uint8_t> raw ((size_t) (audio.getNumSamples() * s16.bytesPerFrame()));
    floatToPcm (audio.getArrayOfReadPointers(), s16, raw.data(), audio.getNumSamples());
    const auto rawIn = dir / "in.raw";
    rawIn.replaceWithData (raw.data(), raw.size());
    auto wav = streamingWavHeader (s16);
    wav.insert (wav.end(), raw.begin(), raw.end());
    const auto wavIn = dir / "in.stream";
    wavIn.replaceWithData (wav.data(), wav.size());

    ASSERT_EQ (shell (render() + " --raw s16le --rate 48000 --channels 2 - - < " + rawIn.getFullPathName() + " > "
                      + (dir / "out.raw").getFullPathName()), 0);
    ASSERT_EQ (shell (render() + " - - < " + wavIn.getFullPathName() + " > " + (dir / "out.wav").getFullPathName()), 0);
    const auto fromRaw = streamSamples (dir / "out.raw", s16, false);
    const auto fromWav = streamSamples (dir / "out.wav", s16);
    ASSERT_EQ (fromRaw.getNumSamples(), audio.getNumSamples() + 1378);
    ASSERT_EQ (fromWav.getNumSamples(), fromRaw.getNumSamples());
    EXPECT_EQ (differingSamples (fromRaw, fromWav, fromRaw.getNumSamples()), 0);
    // A file output gets its WAV lengths filled in, so any reader takes it.
    EXPECT_EQ (readFile (dir / "out.wav").audio.getNumSamples(), fromWav.getNumSamples());
}

// A reader that goes away ends the stream at once with its own status; a header that is cut short
// or not WAV gets one error line.
TEST (StreamMode, ClosedReaderAndBadHeaders)
{
    ScratchFolder dir ("stream-errors");
    const auto audio = speech (30, 0.25f);
    const auto stream = dir / "in.stream";
    writeStream (stream, audio, 48000.0, 0u);
    const auto status = dir / "status.txt";
    const auto start = juce::Time::getMillisecondCounterHiRes();
    shell (render() + " - - < " + stream.getFullPathName() + " 2> " + (dir / "err.txt").getFullPathName()
           + " | head -c 1000 > /dev/null; echo ${PIPESTATUS[0]} > " + status.getFullPathName());
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    EXPECT_EQ (status.loadFileAsString().trim().getIntValue(), kExitOutputClosed);
    EXPECT_LT (seconds, 10.0);

    juce::MemoryBlock whole;
    stream.loadFileAsData (whole);
    struct Case
    {
        const char* name;
        size_t bytes; // of the stream's start
        const char* message;
    };
    const Case cases[] = {
        { "truncated", 20, "stdin: the WAV header ends early" },
        { "empty", 0, "stdin: the WAV header ends early" },
    };
    for (const auto& c : cases)
    {
        const auto cut = dir / "cut.stream";
        cut.deleteFile();
        ASSERT_TRUE (cut.create());
        ASSERT_TRUE (cut.appendData (whole.getData(), c.bytes));
        const auto err = dir / "err.txt";
        EXPECT_EQ (shell (render() + " - - < " + cut.getFullPathName() + " > /dev/null 2> " + err.getFullPathName()), 1)
            << c.name;
        EXPECT_TRUE (err.loadFileAsString().startsWith ("tavrinq7s-render: error: " + juce::String (c.message))) << c.name << ": " << err.loadFileAsString();
        EXPECT_EQ (err.loadFileAsString().trim().indexOfChar ('\n'), -1) << c.name;
    }
    const auto notWav = dir / "text.stream";
    notWav.replaceWithText ("this is not audio at all, just some text");
    EXPECT_EQ (shell (render() + " - - < " + notWav.getFullPathName() + " > /dev/null 2> " + (dir / "err.txt").getFullPathName()), 1);
    EXPECT_TRUE ((dir / "err.txt").loadFileAsString().contains ("not a WAV stream"));
}

// The meter log of a stream is written as the stream runs: its rows are there while the input is
// still open, and there are as many as the windows that ended.
TEST (StreamMode, MeterLogFollowsTheStream)
{
    ScratchFolder dir ("stream-log");
    const PcmFormat s16 { 48000.0, 2, PcmEncoding::s16 };
    const auto audio = speech (4, 0.25f);
    std::vector<std::uint8_t> bytes ((size_t) (audio.getNumSamples() * s16.bytesPerFrame()));
    floatToPcm (audio.getArrayOfReadPointers(), s16, bytes.data(), audio.getNumSamples());
    const auto log = dir / "meters.csv";
    int rowsWhileOpen = -1;
    const auto feed = [&] (int fd) {
        const auto half = bytes.size() / 2;
        if (write (fd, bytes.data(), half) != (ssize_t) half)
            return;
        // 2 s in: 20 windows are complete once the processor has run the blocks that hold them.
        for (int wait = 0; wait < 200 && rowsWhileOpen < 19; ++wait)
        {
            juce::Thread::sleep (50);
            juce::StringArray lines;
            lines.addLines (log.loadFileAsString().trim());
            rowsWhileOpen = lines.size() - 1;
        }
        write (fd, bytes.data() + half, bytes.size() - half);
    };
    ASSERT_GT (peakMegabytesOfRender ({ "--raw", "s16le", "--rate", "48000", "--channels", "2", "--meter-log",
                                        log.getFullPathName(), "-", "-" }, feed), 0.0);
    EXPECT_GE (rowsWhileOpen, 19);
    juce::StringArray lines;
    lines.addLines (log.loadFileAsString().trim());
    EXPECT_EQ (lines.size(), 1 + 40);
    EXPECT_TRUE (lines[40].startsWith ("4.000000,"));
}
