#include "RenderTestUtils.h"

#include "cli/StopSignal.h"
#include "processor/PathDelay.h"
#include "stream/PcmStream.h"

#include <csignal>
#include <thread>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// The renderer binary as a child process; its stdin is a pipe this object holds open.
struct RenderProcess
{
    explicit RenderProcess (const juce::StringArray& args)
    {
        RenderCommandLine command (args);
        int fds[2];
        if (pipe (fds) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2 (fds[0], STDIN_FILENO);
            close (fds[0]);
            close (fds[1]);
            execv (command.argv[0], command.argv.data());
            _exit (127);
        }
        close (fds[0]);
        input = fds[1];
    }
    ~RenderProcess()
    {
        if (input >= 0)
            close (input);
        if (pid > 0 && ! waited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    // The exit status, or -1 when it did not exit by itself within the time.
    int waitForExit (double seconds)
    {
        for (const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
             juce::Time::getMillisecondCounterHiRes() < end;)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                waited = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        return -1;
    }

    pid_t pid = -1;
    int input = -1;
    bool waited = false;
};

bool waitUntil (const std::function<bool()>& condition, double seconds)
{
    for (const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0; juce::Time::getMillisecondCounterHiRes() < end;)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return false;
}

bool hasPendingFile (const juce::File& folder)
{
    return ! folder.findChildFiles (juce::File::findFiles, false, ".*_temp*").isEmpty();
}
} // namespace

// SIGTERM or SIGINT during a file render (alone or in a batch) removes its pending files and
// exits with status 5: no output, nothing half-written.
TEST (StopSignal, FileRenderLeavesNothingBehind)
{
    ScratchFolder dir ("stop-file");
    writeFile (dir / "long.wav", atLoudness (noise (2, 120 * kFs), -30.0), kFs, 24);
    const auto out = dir / "out";
    const std::pair<int, juce::StringArray> cases[] = {
        { SIGTERM, { (dir / "long.wav").getFullPathName(), out.getChildFile ("long.mp3").getFullPathName() } },
        { SIGINT, { (dir / "long.wav").getFullPathName(), out.getChildFile ("long.flac").getFullPathName() } },
        { SIGTERM, { "--skip-done", "--meter-log", out.getFullPathName(), "-o", out.getFullPathName(),
                     (dir / "long.wav").getFullPathName(), (dir / "long.wav").getFullPathName() } },
    };
    for (const auto& [signal, args] : cases)
    {
        out.deleteRecursively();
        out.createDirectory();
        RenderProcess render (args);
        ASSERT_TRUE (waitUntil ([&] { return hasPendingFile (out); }, 30.0)) << args.joinIntoString (" ");
        kill (render.pid, signal);
        EXPECT_EQ (render.waitForExit (20.0), kExitStopped) << args.joinIntoString (" ");
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << args.joinIntoString (" ");
    }
}

// SIGTERM on a stream waiting for input ends it there: the frames read come out with the flushed
// tail, the WAV header is completed, and the status is 5.
TEST (StopSignal, StreamEndsCleanlyWithItsTail)
{
    ScratchFolder dir ("stop-stream");
    const auto output = dir / "live.wav";
    RenderProcess render ({ "-", output.getFullPathName() });
    const PcmFormat format { (double) kFs, 2, PcmEncoding::s16 };
    const auto audio = noise (2, kFs, 0.1f);
    auto bytes = streamingWavHeader (format);
    const auto header = bytes.size();
    bytes.resize (header + (size_t) (audio.getNumSamples() * format.bytesPerFrame()));
    floatToPcm (audio.getArrayOfReadPointers(), format, bytes.data() + header, audio.getNumSamples());
    ASSERT_EQ (write (render.input, bytes.data(), bytes.size()), (ssize_t) bytes.size());
    // All of it is read, and written but for the last block, while the input stays open.
    ASSERT_TRUE (waitUntil ([&] { return output.getSize() >= 44 + (juce::int64) (kFs - 1024) * format.bytesPerFrame(); }, 30.0));
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    kill (render.pid, SIGTERM);
    EXPECT_EQ (render.waitForExit (20.0), kExitStopped);

    const auto written = readFile (output);
    EXPECT_EQ (written.audio.getNumSamples(), kFs + tavrin::kPathDelaySamples);
    EXPECT_EQ (output.getSize(), 44 + (juce::int64) (kFs + tavrin::kPathDelaySamples) * format.bytesPerFrame());
}

TEST (StopSignal, CancelFlagStopsOnlyItsOwnThread)
{
    std::atomic<bool> cancelled { true };
    bool otherStopped = false;
    {
        const ScopedCancelFlag flag (cancelled);
        EXPECT_THROW (throwIfStopped(), RenderStopped);
        std::thread other ([&] {
            try
            {
                throwIfStopped();
            }
            catch (const RenderStopped&)
            {
                otherStopped = true;
            }
        });
        other.join();
    }
    EXPECT_FALSE (otherStopped);
    EXPECT_NO_THROW (throwIfStopped()) << "the flag outlived its scope";
}
