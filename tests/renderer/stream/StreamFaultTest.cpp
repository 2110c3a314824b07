#include "RenderTestUtils.h"

#include "stream/PcmStream.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
const PcmFormat kS16 { 48000.0, 2, PcmEncoding::s16 };
constexpr int kPathDelayFrames = 1378;

std::vector<std::uint8_t> rawPcm (int seconds)
{
    const auto audio = speech (seconds, 0.25f);
    std::vector<std::uint8_t> bytes ((size_t) (audio.getNumSamples() * kS16.bytesPerFrame()));
    floatToPcm (audio.getArrayOfReadPointers(), kS16, bytes.data(), audio.getNumSamples());
    return bytes;
}

double seconds (const timeval& t)
{
    return (double) t.tv_sec + (double) t.tv_usec / 1e6;
}

bool writeAll (int fd, const std::uint8_t* data, size_t size, std::atomic<size_t>* written = nullptr)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, std::min<size_t> (size, 4096));
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t) n;
        if (written != nullptr)
            *written += (size_t) n;
    }
    return true;
}

// The renderer streaming raw 16-bit stereo from a pipe into a pipe, as a station's chain runs it.
class LiveRender
{
public:
    LiveRender()
    {
        std::signal (SIGPIPE, SIG_IGN);
        std::vector<std::string> strings { TAVRIN_RENDER_BINARY, "--quiet", "--raw", "s16le", "--rate", "48000", "--channels", "2", "-", "-" };
        std::vector<char*> argv;
        for (auto& s : strings)
            argv.push_back (s.data());
        argv.push_back (nullptr);
        int in[2], out[2];
        if (pipe (in) != 0 || pipe (out) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2 (in[0], STDIN_FILENO);
            dup2 (out[1], STDOUT_FILENO);
            for (const int fd : { in[0], in[1], out[0], out[1] })
                close (fd);
            execv (argv[0], argv.data());
            _exit (127);
        }
        close (in[0]);
        close (out[1]);
        input = in[1];
        output = out[0];
    }
    ~LiveRender()
    {
        closeInput();
        if (output >= 0)
            close (output);
        if (pid > 0)
            finish();
    }

    void closeInput()
    {
        if (input >= 0)
            close (input);
        input = -1;
    }

    // Reads up to `size` bytes of output (blocking until some arrive); 0 at its end.
    size_t read (size_t size)
    {
        const auto start = received.size();
        received.resize (start + size);
        const auto n = ::read (output, received.data() + start, size);
        received.resize (start + (size_t) std::max<ssize_t> (n, 0));
        return (size_t) std::max<ssize_t> (n, 0);
    }
    void readToEnd()
    {
        while (read (65536) > 0) {}
    }

    double residentMegabytes() const
    {
        juce::StringArray lines;
        lines.addLines (juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("VmRSS:"))
                return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() / 1024.0;
        return -1.0;
    }

    struct Ended
    {
        int status = -1;
        double cpuSeconds = 0.0;
    };
    Ended finish()
    {
        int status = 0;
        rusage usage {};
        Ended ended;
        if (pid > 0 && wait4 (pid, &status, 0, &usage) == pid && WIFEXITED (status))
            ended = { WEXITSTATUS (status), seconds (usage.ru_utime) + seconds (usage.ru_stime) };
        pid = -1;
        return ended;
    }

    pid_t pid = -1;
    int input = -1, output = -1;
    std::vector<std::uint8_t> received;
};

// The whole input written at once: the output the faults must not change, and its CPU time.
std::pair<std::vector<std::uint8_t>, double> reference (const std::vector<std::uint8_t>& input)
{
    LiveRender render;
    std::thread writer ([&] {
        writeAll (render.input, input.data(), input.size());
        render.closeInput();
    });
    render.readToEnd();
    writer.join();
    const auto ended = render.finish();
    EXPECT_EQ (ended.status, kExitDone);
    return { render.received, ended.cpuSeconds };
}
} // namespace

// A writer upstream that stalls for 10 s: the renderer waits in read without burning CPU, has sent
// everything it could before the stall, and resumes with exactly the output of an unbroken stream.
TEST (StreamFaults, StalledWriterResumesWithoutGapOrSpin)
{
    const auto input = rawPcm (4);
    const auto [expected, referenceCpu] = reference (input);
    ASSERT_EQ (expected.size(), input.size() + (size_t) (kPathDelayFrames * kS16.bytesPerFrame()));

    LiveRender render;
    const auto half = input.size() / 2;
    std::atomic<size_t> received { 0 }, beforeResume { 0 };
    std::thread writer ([&] {
        writeAll (render.input, input.data(), half);
        std::this_thread::sleep_for (std::chrono::seconds (10));
        beforeResume = received.load();
        writeAll (render.input, input.data() + half, input.size() - half);
        render.closeInput();
    });
    while (render.read (65536) > 0)
        received = render.received.size();
    writer.join();
    const auto ended = render.finish();

    EXPECT_EQ (ended.status, kExitDone);
    EXPECT_TRUE (render.received == expected) << render.received.size() << " bytes, expected " << expected.size();
    // Held back at most the path delay and a block of 512 frames.
    EXPECT_GE (beforeResume.load() + (size_t) ((kPathDelayFrames + 512) * kS16.bytesPerFrame()), half);
    EXPECT_LT (ended.cpuSeconds - referenceCpu, 1.0) << "CPU seconds over the stall";
}

// A reader downstream that takes 10 kB every 100 ms: the renderer blocks on it, holding the
// writer back instead of buffering, its memory stays put, and it catches up once the reader drains.
TEST (StreamFaults, SlowReaderBlocksWithoutGrowingAndCatchesUp)
{
    const auto input = rawPcm (30);
    const auto [expected, referenceCpu] = reference (input);
    juce::ignoreUnused (referenceCpu);

    LiveRender render;
    std::atomic<size_t> written { 0 };
    std::thread writer ([&] {
        writeAll (render.input, input.data(), input.size(), &written);
        render.closeInput();
    });
    double startMegabytes = 0.0;
    for (int i = 0; i < 30; ++i)
    {
        while (render.received.size() < (size_t) (i + 1) * 10000 && render.read ((size_t) (i + 1) * 10000 - render.received.size()) > 0) {}
        if (i == 5)
            startMegabytes = render.residentMegabytes();
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    const double slowMegabytes = render.residentMegabytes();
    const size_t writtenWhileSlow = written;
    render.readToEnd();
    writer.join();

    EXPECT_EQ (render.finish().status, kExitDone);
    EXPECT_LT (slowMegabytes - startMegabytes, 1.0);
    // What the reader took (300 kB) plus the two pipes and a block: no more input was taken in.
    EXPECT_LT (writtenWhileSlow, (size_t) 600000);
    EXPECT_TRUE (render.received == expected) << render.received.size() << " bytes, expected " << expected.size();
}

// An upstream process killed mid-frame: the whole frames are processed and the tail flushed as
// for a clean end, the partial frame is dropped, and the status (1) and one line say the input
// was cut. A WAV stream cut before the data length its header announced is reported the same way.
TEST (StreamFaults, UpstreamDyingMidFrameFlushesAndSaysSo)
{
    ScratchFolder dir ("stream-cut");
    const auto input = rawPcm (2);
    const size_t wholeFrames = 48000 + 123;
    const auto pcm = dir / "in.raw";
    pcm.replaceWithData (input.data(), input.size());
    auto header = streamingWavHeader (kS16);
    patchWavLengths (header, input.size());
    const auto wav = dir / "in.wav";
    wav.replaceWithData (header.data(), header.size());
    wav.appendData (input.data(), input.size());

    const auto raw = juce::String (" --raw s16le --rate 48000 --channels 2");
    struct Case
    {
        const char* name;
        juce::File source;
        size_t bytes;
        const char* options;
        int status;
        const char* message;
    };
    const Case cases[] = {
        { "whole frames", pcm, wholeFrames * 4, raw.toRawUTF8(), kExitDone, "" },
        { "mid-frame", pcm, wholeFrames * 4 + 3, raw.toRawUTF8(), kExitFailed, "stdin ended mid-frame: the last 3 bytes" },
        { "short of the WAV data", wav, 44 + wholeFrames * 4 + 1, "", kExitFailed, "bytes before the end of the WAV data its header announced, mid-frame" },
    };
    juce::MemoryBlock expected;
    for (const auto& c : cases)
    {
        const auto out = dir / "out.raw";
        const auto err = dir / "err.txt";
        // The writer dies by SIGKILL right after its last byte.
        const auto status = std::system (("bash -c '(head -c " + juce::String ((juce::int64) c.bytes) + " " + c.source.getFullPathName()
                                          + "; kill -KILL $BASHPID) | " + TAVRIN_RENDER_BINARY + " --quiet" + c.options
                                          + " - - > " + out.getFullPathName() + " 2> " + err.getFullPathName() + "'")
                                             .toRawUTF8());
        EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, c.status) << c.name;
        const auto message = err.loadFileAsString().trim();
        EXPECT_TRUE (message.contains (c.message)) << c.name << ": " << message;
        EXPECT_EQ (message.indexOfChar ('\n'), -1) << c.name;

        juce::MemoryBlock output;
        out.loadFileAsData (output);
        const size_t headerBytes = c.source == wav ? 44 : 0;
        EXPECT_EQ (output.getSize(), headerBytes + (wholeFrames + kPathDelayFrames) * 4) << c.name;
        if (c.source == pcm)
        {
            if (expected.isEmpty())
                expected = output;
            EXPECT_TRUE (output == expected) << c.name;
        }
    }
}

// Headers that declare what no stream has are refused in one line after reading the header
// alone: absurd channels or rate, a chunk as long as the 32-bit field allows before the data.
TEST (StreamFaults, AbsurdHeadersAreRefusedUpFront)
{
    auto header = streamingWavHeader (kS16);
    auto with = [&header] (size_t at, std::uint32_t value, int bytes) {
        auto h = header;
        for (int i = 0; i < bytes; ++i)
            h[at + (size_t) i] = (std::uint8_t) (value >> (8 * i));
        return h;
    };
    auto junkBeforeData = [&header] (std::uint32_t size) {
        std::vector<std::uint8_t> h (header.begin(), header.end());
        const std::uint8_t junk[] = { 'j', 'u', 'n', 'k', (std::uint8_t) size, (std::uint8_t) (size >> 8), (std::uint8_t) (size >> 16),
                                      (std::uint8_t) (size >> 24) };
        h.insert (h.begin() + 36, std::begin (junk), std::end (junk));
        return h;
    };
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        { "65535 channels", with (22, 65535, 2), "stream mode takes mono or stereo, this stream has 65535 channels" },
        { "4 GHz", with (24, 0xffffffffu, 4), "invalid sample rate 4294967295" },
        { "no rate", with (24, 0, 4), "invalid sample rate 0" },
        { "4 GB chunk", junkBeforeData (0xffffffffu), "no audio data within the first 16 MB" },
        { "fmt of 4 GB", with (16, 0xffffffffu, 4), "the WAV format chunk has an invalid size 4294967295" },
    };
    for (const auto& c : cases)
    {
        size_t offered = 0;
        const ByteReader read = [&] (void* dest, size_t size) {
            const auto n = std::min (size, c.bytes.size() - std::min (offered, c.bytes.size()));
            std::memcpy (dest, c.bytes.data() + offered, n);
            offered += size; // past the end: zeros that never end
            if (n < size)
                std::memset (static_cast<std::uint8_t*> (dest) + n, 0, size - n);
            return size;
        };
        const auto message = refusalOf ([&] { readWavStreamHeader (read, "stdin"); });
        EXPECT_TRUE (message.startsWith (juce::String ("stdin: ") + c.message)) << c.name << ": " << message;
        EXPECT_LE (offered, (size_t) (17 << 20)) << c.name;
    }

    // Raw PCM's format comes from the command line, which takes only what a stream can be.
    for (const auto& [option, value] : { std::pair { "--rate", "4000000000" }, { "--rate", "0" }, { "--channels", "65535" } })
    {
        juce::StringArray args { "--raw", "s16le", "--rate", "48000", "--channels", "2", "-", "-" };
        args.set (args.indexOf (option) + 1, value);
        juce::String error;
        EXPECT_FALSE (parseArguments (args, error).has_value()) << option << " " << value;
        EXPECT_TRUE (error.isNotEmpty() && error.indexOfChar ('\n') == -1) << error;
    }
}
