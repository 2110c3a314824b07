/*
 * Helpers shared by the renderer tests. They provide scratch folders, capture of a RenderError's
 * message, one lazily built format manager used by writeFile and readFile, and generators for
 * noise, speech and loudness-scaled programme. They also run the renderer, either in-process
 * through parseArguments and runRender, or as a child process whose peak resident memory is read
 * with wait4.
 */
#pragma once

#include "input/AudioFileReader.h"
#include "input/DemoProgramme.h"
#include "report/LoudnessAnalyser.h"
#include "cli/RenderOptions.h"
#include "cli/ExitStatus.h"
#include "delivery/Delivery.h"
#include "delivery/FileRender.h"
#include "RenderError.h"
#include "tests/processor/ProcessorTestUtils.h"
#include "tests/support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrin::render::test
{
// A fresh folder under the system's temporary folder, removed with the object.
struct ScratchFolder : tavrin::test::ScratchFolder
{
    explicit ScratchFolder (const juce::String& name) : tavrin::test::ScratchFolder ("tavrin-render-test-" + name) {}
};

// The RenderError's message, or "" when `act` completes.
inline juce::String refusalOf (const std::function<void()>& act)
{
    // Only RenderError is turned into a message; any other exception still reaches the test.
    try
    {
        act();
        return {};
    }
    catch (const RenderError& e)
    {
        return e.message;
    }
}

inline juce::AudioFormatManager& formats()
{
    // A function-local static, so all tests share one manager, and formats are registered on the
    // first call only.
    static juce::AudioFormatManager manager;
    if (manager.getNumKnownFormats() == 0)
    {
        registerAudioFormats (manager);
        manager.registerFormat (new juce::OggVorbisAudioFormat(), false); // lossy fixtures
    }
    return manager;
}

// Deterministic white noise (the processor tests' generator, at the renderer tests' level).
inline juce::AudioBuffer<float> noise (int channels, int frames, float level = 0.1f, int64_t seed = 1)
{
    return tavrin::test::noiseBuffer (channels, frames, level, seed);
}

// gtest ASSERT macros in a void helper return from this helper only, not from the calling test.
inline void writeFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits,
                       int quality = 0)
{
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr) << file.getFullPathName();
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    // Creating the writer before releasing the stream matters: the writer takes over the stream
    // only when it is created, so a null writer leaves the unique_ptr to delete the stream. The
    // writer finishes the file when it goes out of scope.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, quality));
    ASSERT_NE (writer, nullptr) << file.getFullPathName();
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

struct LoadedFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::String formatName;
};

// On an unreadable file it records a non-fatal failure and returns an empty buffer with sampleRate
// 0, so callers go on and fail on their own checks.
inline LoadedFile readFile (const juce::File& file)
{
    LoadedFile f;
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return f;
    }
    f.sampleRate = reader->sampleRate;
    f.bitsPerSample = (int) reader->bitsPerSample;
    f.floatingPoint = reader->usesFloatingPointData;
    f.formatName = reader->getFormatName();
    // The buffer is sized to the whole file before the read, so this suits test-sized files only.
    f.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&f.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return f;
}

inline LoudnessStats measure (const LoadedFile& f)
{
    LoudnessAnalyser analyser (f.audio.getNumChannels(), f.sampleRate);
    analyser.add (f.audio.getArrayOfReadPointers(), f.audio.getNumSamples());
    return analyser.getStats();
}

inline juce::var readJson (const juce::File& file)
{
    // juce::JSON::parse returns a void var when the text is not valid JSON.
    return juce::JSON::parse (file.loadFileAsString());
}

constexpr int kFs = 48000;

// Speech-like programme from the demo's voice, stereo at 48 kHz.
inline juce::AudioBuffer<float> speech (int seconds, float level)
{
    juce::AudioBuffer<float> b (2, seconds * kFs);
    b.clear();
    addSpeech (b, 0, b.getNumSamples(), 120.0, level);
    return b;
}

// Scaled to an integrated loudness, as real programme arrives.
inline juce::AudioBuffer<float> atLoudness (juce::AudioBuffer<float> audio, double lufs, double sampleRate = kFs)
{
    LoudnessAnalyser analyser (audio.getNumChannels(), sampleRate);
    analyser.add (audio.getArrayOfReadPointers(), audio.getNumSamples());
    // The gain in dB is target minus measured: measured at -20 LUFS with a target of -23 gives -3
    // dB, a linear factor of about 0.708.
    audio.applyGain ((float) std::pow (10.0, (lufs - analyser.getStats().integratedLufs) / 20.0));
    return audio;
}

// The renderer binary's command line, quiet, as execv() takes it.
struct RenderCommandLine
{
    explicit RenderCommandLine (const juce::StringArray& args)
    {
        // The first element is the binary's path, which execv uses both as the program and as
        // argv[0].
        strings = { TAVRIN_RENDER_BINARY, "--quiet" };
        for (const auto& a : args)
            strings.push_back (a.toStdString());
        // The pointers are taken only once strings is complete, so no later growth can move the
        // characters they point to.
        for (auto& s : strings)
            argv.push_back (s.data());
        argv.push_back (nullptr);
    }
    // Copying is deleted because a copy's argv would still point into the original's strings.
    RenderCommandLine (const RenderCommandLine&) = delete;
    RenderCommandLine& operator= (const RenderCommandLine&) = delete;

    std::vector<std::string> strings;
    std::vector<char*> argv;
};

// Runs the renderer binary, with `feed` writing its stdin when given (stdout then goes nowhere);
// returns its peak resident memory in MB, or -1 when it failed.
inline double peakMegabytesOfRender (const juce::StringArray& args, const std::function<void (int fd)>& feed = {})
{
    RenderCommandLine command (args);
    auto& argv = command.argv;

    // Pipe ends start at -1; the pipe is created only when feed is given.
    int input[2] = { -1, -1 };
    if (feed && pipe (input) != 0)
        return -1.0;
    const pid_t pid = fork();
    // In the child, stdin becomes the pipe's read end. Both original ends are closed so that the
    // only write end left is the parent's, whose closing then gives the child end of file.
    if (pid == 0)
    {
        if (feed)
        {
            dup2 (input[0], STDIN_FILENO);
            close (input[0]);
            close (input[1]);
            const int devNull = open ("/dev/null", O_WRONLY);
            dup2 (devNull, STDOUT_FILENO);
        }
        execv (argv[0], argv.data());
        // Reached only when execv fails; _exit avoids running the parent's atexit handlers and
        // destructors in the child.
        _exit (127);
    }
    if (feed)
    {
        // The parent closes its read end and, after feed returns, its write end, which signals end
        // of input to the child.
        close (input[0]);
        if (pid > 0)
            feed (input[1]);
        close (input[1]);
    }
    int status = 0;
    rusage usage {};
    // Any failure to fork, a mismatched wait, a signal death or a non-zero exit gives -1, so
    // callers can assert on a positive figure.
    if (pid < 0 || wait4 (pid, &status, 0, &usage) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return -1.0;
    // ru_maxrss is treated as kilobytes, so 51200 becomes 50 MB.
    return (double) usage.ru_maxrss / 1024.0;
}

// Runs the renderer in-process with a command line; returns its exit status.
inline int runCommand (const juce::StringArray& args)
{
    juce::String error;
    auto options = parseArguments (args, error);
    if (! options)
    {
        ADD_FAILURE() << "bad arguments: " << error;
        // 2 is returned as the status for arguments that do not parse, after recording the
        // failure.
        return 2;
    }
    // Forced on regardless of the arguments, so tests never print progress.
    options->quiet = true;
    return runRender (*options);
}
} // namespace tavrin::render::test
