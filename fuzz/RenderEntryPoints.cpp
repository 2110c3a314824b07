/*
 * Fuzz entry points for the renderer's inputs: command lines, audio files, piped streams, media
 * files and the truncation verdict. Each writes its input where the reader expects it, either a
 * file in a temporary folder or a pipe fed by a writer thread, then reads a bounded amount. Each
 * returns the first rule broken, such as a format out of range, a read past the data, a non-finite
 * sample, two reads of the same media differing, or a cut stream passing as whole. A RenderError
 * is an accepted outcome as long as its message is one non-empty line.
 */
#include "EntryPoints.h"

#include "RenderError.h"
#include "cli/RenderOptions.h"
#include "input/AudioFileReader.h"
#include "input/DecodeVerdicts.h"
#include "input/MediaFileReader.h"
#include "stream/StreamInput.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"
#include "processor/ExternalParameters.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <optional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tavrin::fuzz
{
namespace
{
// Longest file (in frames) that is also processed; longer ones are only read.
constexpr int kMaxProcessedFrames = 4096;
// Blocks read from a stream; seconds read from a media file.
constexpr int kStreamBlocks = 64;
constexpr int kMediaSeconds = 3;

juce::String checkOneLine (const juce::String& message)
{
    if (message.isEmpty())
        return "an error without a message";
    if (message.containsAnyOf ("\r\n"))
        return "an error message of more than one line: " + message;
    return {};
}

// Lives to the end of the process, where it is removed.
const juce::File& inputFolder()
{
    static const auto* folder = [] {
        auto* f = new juce::File (test::makeTempFolder ("tavrin-fuzz-render"));
        // Processing constructs processors: keep their preset folder out of the user's own.
        PresetManager::setDefaultDirectory (f->getChildFile ("Presets"));
        std::atexit ([] { inputFolder().deleteRecursively(); });
        return f;
    }();
    return *folder;
}

// Writes `size` bytes into `fd` in pieces of `piece` bytes on a thread of its own, as an
// upstream process does, and closes it at the end (or when its reader has gone).
struct PipeWriter
{
    PipeWriter (int fd, const uint8_t* data, size_t size, size_t piece)
        : thread ([=] {
              for (size_t done = 0; done < size;)
              {
                  // A write of zero or less, such as EPIPE once the reader has closed its end with
                  // SIGPIPE ignored, ends the loop; the write end is closed either way, so the
                  // reader sees the end of the stream.
                  const auto n = ::write (fd, data + done, std::min (piece, size - done));
                  if (n <= 0)
                      break;
                  done += (size_t) n;
              }
              ::close (fd);
          })
    {
    }
    // Because the destructor joins, the pipe's read end must be closed first, as readStreamInput
    // does, or a writer blocked on a full pipe would never finish.
    ~PipeWriter() { thread.join(); }
    std::thread thread;
};

juce::String checkStreamBlock (const render::PcmFormat& format, const float* left, const float* right, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        // Each mono frame must be duplicated into both channels bit for bit, and comparing bytes
        // lets a NaN copied into both count as equal.
        if (format.channels == 1 && std::memcmp (left + i, right + i, sizeof (float)) != 0) // NaNs too
            return "a mono stream read as two different channels";
        // Only float input may exceed full scale; integer encodings must come out within ±1.
        if (format.encoding != render::PcmEncoding::f32 && (std::abs (left[i]) > 1.0f || std::abs (right[i]) > 1.0f))
            return "an integer sample beyond full scale";
    }
    return {};
}

juce::String readStream (int fd, const uint8_t mode, size_t payloadBytes)
{
    std::optional<render::PcmFormat> raw;
    // The mode byte is split into fields. The low two bits both set mean raw PCM, bit 2 picks one
    // or two channels, the bits from 3 up pick the encoding modulo 3, and the bits from 5 up pick
    // the block size modulo 6. For 0x2F that gives raw, two channels, f32 and blocks of 3.
    if ((mode & 3) == 3)
    {
        static const render::PcmEncoding encodings[] = { render::PcmEncoding::s16, render::PcmEncoding::s24,
                                                          render::PcmEncoding::f32 };
        raw = render::PcmFormat { 44100.0, 1 + ((mode >> 2) & 1), encodings[(mode >> 3) % 3] };
    }
    static const int blockSizes[] = { 1, 3, 64, 512, 1024, 4096 };
    const int blockSize = blockSizes[(mode >> 5) % 6];
    try
    {
        render::StreamInput input (fd, "stdin", raw);
        const auto& format = input.getFormat();
        // Whatever the input, an accepted format must have one or two channels and a rate from 1
        // kHz to 768 kHz; a NaN rate fails the negated test.
        if (format.channels < 1 || format.channels > 2 || ! (format.sampleRate >= 1000.0 && format.sampleRate <= 768000.0))
            return "stream format " + juce::String (format.channels) + " channels at " + juce::String (format.sampleRate) + " Hz accepted";
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        juce::int64 frames = 0;
        for (int block = 0; block < kStreamBlocks; ++block)
        {
            const int n = input.read (left.data(), right.data(), blockSize);
            // Each read must return between zero and the block size, and zero ends the stream.
            if (n < 0 || n > blockSize)
                return juce::String (n) + " frames read into a block of " + juce::String (blockSize);
            if (n == 0)
                break;
            if (const auto problem = checkStreamBlock (format, left.data(), right.data(), n); problem.isNotEmpty())
                return problem;
            frames += n;
        }
        // The frames read times bytesPerFrame must not exceed the bytes sent after the two mode
        // bytes, so a reader cannot produce more audio than it was given.
        if ((size_t) (frames * format.bytesPerFrame()) > payloadBytes)
            return juce::String (frames) + " frames read from " + juce::String ((juce::int64) payloadBytes) + " bytes";
    }
    catch (const render::RenderError& e)
    {
        return checkOneLine (e.message);
    }
    return {};
}
} // namespace

juce::String parseRenderArguments (const uint8_t* data, size_t size)
{
    // Split as the shell hands arguments over: zero-terminated byte strings after the program name.
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    std::vector<std::string> pieces { "tavrinq7s-render" };
    // Every zero byte ends an argument, and the bytes after the last one form a final argument,
    // possibly empty. The bytes a, 0, b give "a" and "b"; a, 0 gives "a" and an empty one; empty
    // input gives one empty argument.
    for (size_t start = 0; start <= bytes.size();)
    {
        const auto end = std::min (bytes.find ('\0', start), bytes.size());
        pieces.push_back (bytes.substr (start, end - start));
        start = end + 1;
    }
    // argv points into pieces, which stays alive and unchanged until parsing ends.
    std::vector<const char*> argv;
    for (const auto& piece : pieces)
        argv.push_back (piece.c_str());

    juce::String error;
    const auto args = render::argumentsFromCommandLine ((int) argv.size(), argv.data(), error);
    if (! args)
        return checkOneLine (error);
    const auto options = render::parseArguments (*args, error);
    if (! options)
    {
        // An error quotes the argument it is about; only a line break of the user's own may show.
        const bool userLineBreaks = std::any_of (args->begin(), args->end(), [] (const auto& a) { return a.containsAnyOf ("\r\n"); });
        // If an argument holds a line break, a message quoting it may span lines, so the one-line
        // rule is waived.
        return userLineBreaks ? juce::String() : checkOneLine (error);
    }

    // Options that parsed must be within limits: a block size from 1 to 65536, and every parameter
    // value finite, known and in its range.
    if (options->blockSize < 1 || options->blockSize > 65536)
        return "block size " + juce::String (options->blockSize) + " accepted";
    for (const auto& [id, value] : options->parameterValues)
    {
        // std::find returns end for an unknown id, which makes the index equal to the size.
        const auto index = (size_t) std::distance (tavParamIDs.begin(), std::find (tavParamIDs.begin(), tavParamIDs.end(), id));
        if (index >= tavParamIDs.size())
            return "unknown parameter \"" + id + "\" accepted";
        const auto& range = tavParamRanges[index];
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return "value " + juce::String (value) + " for \"" + id + "\" accepted";
    }
    return {};
}

juce::String readRenderInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return {};
    static const char* const extensions[] = { ".wav", ".aiff", ".flac" };
    // The first byte modulo 3 picks the extension, so 4 gives .aiff; the rest of the input is the
    // file.
    const auto file = inputFolder().getChildFile (juce::String ("input") + extensions[data[0] % 3]);
    if (! file.replaceWithData (data + 1, size - 1))
        return "cannot write " + file.getFullPathName();

    // Registered once for the whole run; later calls find the formats already there.
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        render::registerAudioFormats (formats);

    std::unique_ptr<render::AudioFileReader> reader;
    try
    {
        reader = std::make_unique<render::AudioFileReader> (formats, file);
    }
    catch (const render::RenderError& e)
    {
        return checkOneLine (e.message);
    }

    const int channels = reader->getNumChannels();
    if (channels < 1 || channels > 2)
        return juce::String (channels) + " channels accepted";
    const double sampleRate = reader->getSampleRate();
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return "sample rate " + juce::String (sampleRate) + " accepted";

    // Read (and process) at most kMaxProcessedFrames, as the renderer streams them.
    const int frames = (int) std::min<juce::int64> (reader->getLengthInFrames(), kMaxProcessedFrames);
    // At least one frame, so an empty file still gets a valid buffer and simply processes nothing.
    juce::AudioBuffer<float> audio (2, std::max (frames, 1));
    int got = 0;
    try
    {
        while (got < frames)
        {
            const int n = reader->read (audio.getWritePointer (0, got), audio.getWritePointer (1, got), frames - got);
            // A read that returns nothing ends the loop early, and only the frames actually read
            // are processed.
            if (n <= 0)
                break;
            got += n;
        }
    }
    catch (const render::RenderError& e)
    {
        return checkOneLine (e.message);
    }

    // Each input gets a fresh processor prepared at the file's own rate, which runs the frames in
    // blocks of up to 512 that point into the read buffer rather than copying it.
    TavrinQ7AudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start < got; start += 512)
    {
        const int n = std::min (512, got - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (block.getSample (ch, i)))
                    return "non-finite output";
    }
    return {};
}
} // namespace tavrin::fuzz

namespace tavrin::fuzz
{
juce::String readStreamInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return {};
    // A reader that stops early leaves the writer with EPIPE, not a signal.
    static const bool pipeIgnored = std::signal (SIGPIPE, SIG_IGN) != SIG_ERR;
    juce::ignoreUnused (pipeIgnored);
    int fds[2];
    if (::pipe (fds) != 0)
        return "no pipe";
    juce::String problem;
    {
        // The piece size, 1 + 17 times the second byte, ranges from 1 to 4336 bytes (3 gives 52);
        // the stream starts after the two mode bytes.
        PipeWriter writer (fds[1], data + 2, size - 2, 1 + (size_t) data[1] * 17);
        // The read end is closed before the writer leaves scope and joins, so a writer still
        // blocked gets EPIPE and returns.
        problem = readStream (fds[0], data[0], size - 2);
        ::close (fds[0]);
    }
    return problem;
}

juce::String readMediaInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return {};
    static const char* const extensions[] = { ".mp3", ".m4a", ".mp4", ".ogg", ".opus", ".mkv", ".webm", ".flac", ".wav" };
    // The first byte modulo 9 picks the container's extension.
    const auto file = inputFolder().getChildFile (juce::String ("media") + extensions[data[0] % 9]);
    if (! file.replaceWithData (data + 1, size - 1))
        return "cannot write " + file.getFullPathName();

    try
    {
        render::MediaFileReader reader (file);
        const int channels = reader.getNumChannels();
        const double rate = reader.getSampleRate();
        if (channels < 1 || channels > 2 || ! (rate >= 1000.0 && rate <= 768000.0) || reader.getLengthInFrames() < 1)
            return juce::String (channels) + " channels at " + juce::String (rate) + " Hz, "
                   + juce::String (reader.getLengthInFrames()) + " frames accepted";
        // Reads at most three seconds, for example 144000 frames at 48 kHz, or the whole stream if
        // it is shorter.
        const int frames = (int) std::min<juce::int64> (reader.getLengthInFrames(), kMediaSeconds * (juce::int64) rate);
        juce::AudioBuffer<float> first (2, frames), again (2, frames);
        for (auto* audio : { &first, &again })
        {
            // Both passes start with a rewind, each must deliver every requested frame in chunks
            // of up to 4096, and the two passes must match bit for bit.
            reader.rewind();
            for (int got = 0; got < frames;)
            {
                const int n = reader.read (audio->getWritePointer (0, got), audio->getWritePointer (1, got), std::min (4096, frames - got));
                if (n <= 0)
                    return "the stream ended at " + juce::String (got) + " of " + juce::String (reader.getLengthInFrames()) + " frames";
                got += n;
            }
        }
        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (first.getReadPointer (ch), again.getReadPointer (ch), sizeof (float) * (size_t) frames) != 0)
                return "the stream reads differently after a rewind";
    }
    catch (const render::RenderError& e)
    {
        return checkOneLine (e.message);
    }
    return {};
}

juce::String judgeDecodedStream (const uint8_t* data, size_t size)
{
    constexpr size_t kFields = 24;
    if (size < kFields)
        return {};
    // Reads a 32-bit integer at the offset in the machine's byte order; memcpy avoids an unaligned
    // access.
    auto number = [data] (size_t at) {
        std::int32_t v;
        std::memcpy (&v, data + at, sizeof (v));
        return v;
    };
    juce::MemoryInputStream pages (data + kFields, size - kFields, false);
    render::DecodedStream s;
    // Durations come in milliseconds, so 5000 means 5 s; of byte 8, only the lowest bit (the Ogg
    // flag) is used.
    s.decodedSeconds = number (0) / 1000.0;
    s.declaredSeconds = number (4) / 1000.0;
    s.ogg = (data[8] & 1) != 0;
    s.initialPadding = number (12);
    s.sampleRate = number (16);
    s.pageEnd = render::walkOggPages (pages);
    s.unreadBytes = number (20);
    const auto verdict = render::truncationVerdict (s);
    if (verdict.containsAnyOf ("\r\n"))
        return "a verdict of more than one line: " + verdict;
    if (s.ogg && s.pageEnd == render::OggPageEnd::pastEnd && verdict.isEmpty())
        return "an Ogg stream whose last page is cut passed as whole";
    // A plausible stream, meaning a positive declared length and padding under one second of
    // samples, must be flagged when it decodes short of half its declared length minus a second.
    // For a declared 10 s, that is anything under 4 s decoded, such as 3.9 s.
    if (s.declaredSeconds > 0.0 && s.decodedSeconds < s.declaredSeconds / 2 - 1.0 && s.sampleRate > 0 && s.initialPadding >= 0
        && s.initialPadding < s.sampleRate && verdict.isEmpty())
        return "a stream decoding under half its declared length passed as whole";
    return {};
}
} // namespace tavrin::fuzz
