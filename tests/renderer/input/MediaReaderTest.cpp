/*
 * Exercises MediaFileReader and the input helpers built on it. Each test writes fixture files into
 * a scratch folder with the media fixture writers, opens them, and compares what comes back with
 * the source buffers: rate, channels, length, onset timing, loudness, tags or exact samples.
 * readAll drains a reader into a two-channel buffer and checks that it stops at its declared
 * length. integratedLufs, onsetOf and refusal turn a buffer or a failed open into a number or a
 * message that can be compared. Lossy formats are held to tolerances, lossless ones to bit-for-bit
 * equality with the framework's reader, and refusals to one line naming the file.
 */
#include "report/LoudnessAnalyser.h"
#include "input/InputFile.h"
#include "input/MediaFileReader.h"
#include "MediaFixtures.h"
#include "RenderError.h"
#include "RenderTestUtils.h"

#include <cstring>
#include <functional>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Reads the whole stream in chunks of an odd size (not a multiple of any codec frame).
juce::AudioBuffer<float> readAll (MediaFileReader& reader)
{
    // The buffer always has two channels because each read call writes a left and a right pointer,
    // even for a mono file.
    const int total = (int) reader.getLengthInFrames();
    juce::AudioBuffer<float> audio (2, total);
    int position = 0;
    while (position < total)
    {
        // Each call asks for at most 1001 frames at the current offset, so the reader must split
        // decoded codec frames across calls; 96123 frames take 96 full reads and a last one of 27.
        const int n = reader.read (audio.getWritePointer (0, position), audio.getWritePointer (1, position), std::min (1001, total - position));
        // A zero or negative count ends the loop, so a short stream cannot spin forever; the
        // EXPECT below then reports the shortfall.
        if (n <= 0)
            break;
        position += n;
    }
    EXPECT_EQ (position, total);
    // spare holds two frames per channel, left in spare[0..1] and right in spare[2..3]; once the
    // whole length has been read, the reader must return 0.
    float spare[4];
    EXPECT_EQ (reader.read (spare, spare + 2, 2), 0) << "read past the length";
    return audio;
}

// All samples go to the analyser in one call; `channels` is passed separately and must match the
// buffer's channel count, which is why mono results are rewrapped before measuring.
double integratedLufs (const juce::AudioBuffer<float>& audio, int channels, double sampleRate)
{
    LoudnessAnalyser analyser (channels, sampleRate);
    analyser.add (audio.getArrayOfReadPointers(), audio.getNumSamples());
    return analyser.getStats().integratedLufs;
}

// The first frame where the channel reaches half of `amplitude`.
int onsetOf (const juce::AudioBuffer<float>& audio, int channel, float amplitude)
{
    // Comparing the decoded onset with the source's shows any shift left by priming that is kept
    // or trimmed by the wrong amount; -1 means the level is never reached.
    const auto* data = audio.getReadPointer (channel);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (data[i]) >= 0.5f * amplitude)
            return i;
    return -1;
}

// The RenderError's message, or "" when the reader opens the file.
juce::String refusal (const juce::File& file, int stream = -1)
{
    // The reader exists only inside the lambda, so refusalOf sees any RenderError thrown by its
    // constructor; a stream of -1 leaves the choice of track to the reader.
    return refusalOf ([&] { MediaFileReader reader (file, stream); });
}
} // namespace

// Each lossy format decodes to its own rate and channels, at the source's length with the
// encoder's priming and padding trimmed, in time with the source, at its loudness, and a rewind
// gives the same samples again.
TEST (Media, LossyFormatsReadBackAtTheirRateLengthTimingAndLoudness)
{
    // One lossy encoding to write and read back, with the tolerances its codec needs.
    struct Case
    {
        const char* file;
        const char* encoder;
        int sampleRate;
        int channels;
        int bitRate;
        const char* description;
        int lengthSlack;         // frames the length may differ by
        double levelToleranceDb; // LAME at these rates lowers a pure tone by up to 0.45 dB (none at 320k)
        const char* muxerOptions;
    };
    // MP4's edit list counts in the movie's time scale: in samples, the length is exact; in
    // milliseconds (FFmpeg's default), within one.
    const Case cases[] = {
        { "stereo.mp3", "libmp3lame", 44100, 2, 192000, "MP3", 0, 0.5, "" },
        { "mono.mp3", "libmp3lame", 22050, 1, 96000, "MP3", 0, 0.5, "" },
        { "stereo.m4a", "aac", 48000, 2, 160000, "AAC", 0, 0.2, "movie_timescale=48000" },
        { "mono.m4a", "aac", 44100, 1, 96000, "AAC", 45, 0.2, "" },
        { "stereo.opus", "libopus", 48000, 2, 128000, "Opus", 0, 0.2, "" },
        { "mono.opus", "libopus", 48000, 1, 64000, "Opus", 0, 0.2, "" },
        { "stereo.ogg", "libvorbis", 44100, 2, 128000, "Vorbis", 0, 0.2, "" },
        { "mono.ogg", "libvorbis", 32000, 1, 64000, "Vorbis", 0, 0.2, "" },
    };

    ScratchFolder dir ("media-lossy");
    for (const auto& c : cases)
    {
        // Two seconds plus 123 frames, so the length is not a whole number of codec frames and the
        // trimming of the last frame's padding is tested; at 44100 Hz this gives 88323 frames.
        const int frames = 2 * c.sampleRate + 123;
        const auto source = toneBurst (c.channels, frames, c.sampleRate);
        const auto file = dir / c.file;
        // One audio stream (encoder, samples, rate, bit rate), no video, no tags and the case's
        // muxer options; an empty result means the write succeeded.
        ASSERT_EQ (writeMediaFile (file, { { { c.encoder, source, c.sampleRate, c.bitRate } }, 0.0, {}, c.muxerOptions }), "") << c.file;

        MediaFileReader reader (file);
        EXPECT_EQ (reader.getSampleRate(), c.sampleRate) << c.file;
        EXPECT_EQ (reader.getNumChannels(), c.channels) << c.file;
        EXPECT_EQ (reader.getDescription(), c.description) << c.file;
        EXPECT_TRUE (reader.isLossy()) << c.file;
        EXPECT_FALSE (reader.isFloatingPoint()) << c.file;
        // Every lossy case must report 24 bits, whatever its codec.
        EXPECT_EQ (reader.getBitsPerSample(), 24) << c.file;
        // The slack of 45 frames for mono.m4a covers a length rounded to milliseconds: one
        // millisecond at 44100 Hz is 44.1 frames.
        EXPECT_NEAR ((double) reader.getLengthInFrames(), frames, c.lengthSlack) << c.file;

        auto decoded = readAll (reader);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            // These are the amplitudes toneBurst gives its first and second channels, -12 and -18
            // dBFS, as in the surround test.
            const float amplitude = ch == 0 ? 0.25f : 0.125f;
            EXPECT_NEAR (onsetOf (decoded, ch, amplitude), onsetOf (source, ch, amplitude), 3) << c.file << " channel " << ch;
            // Half a second is skipped at each end, so the RMS covers only the steady tone; at
            // 48000 Hz with 96123 frames, it spans 48123 frames starting at frame 24000.
            const int steady = c.sampleRate / 2;
            EXPECT_NEAR (juce::Decibels::gainToDecibels (decoded.getRMSLevel (ch, steady, frames - 2 * steady)),
                         juce::Decibels::gainToDecibels (source.getRMSLevel (ch, steady, frames - 2 * steady)), c.levelToleranceDb)
                << c.file << " channel " << ch;
        }
        // A mono file must come back as two identical channels, compared as raw bytes.
        if (c.channels == 1)
        {
            EXPECT_EQ (std::memcmp (decoded.getReadPointer (0), decoded.getReadPointer (1), sizeof (float) * (size_t) decoded.getNumSamples()), 0)
                << c.file << ": mono reads as two equal channels";
        }
        // This wraps decoded's channel pointers without copying, so a mono file is measured over
        // one channel, as its source was, and not over the duplicated pair.
        juce::AudioBuffer<float> decodedAsStored (decoded.getArrayOfWritePointers(), c.channels, decoded.getNumSamples());
        EXPECT_NEAR (integratedLufs (decodedAsStored, c.channels, c.sampleRate), integratedLufs (source, c.channels, c.sampleRate), c.levelToleranceDb)
            << c.file;

        // After a rewind, a second full read must match the first byte for byte in both channels.
        reader.rewind();
        const auto again = readAll (reader);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (decoded.getReadPointer (ch), again.getReadPointer (ch), sizeof (float) * (size_t) decoded.getNumSamples()), 0)
                << c.file << ": rewind gives other samples";
    }
}

// A video's audio is read (the first audio track, or the one chosen), its video ignored.
TEST (Media, VideoFilesGiveTheChosenAudioTrack)
{
    // One video container and audio codec, and how many frames the reported length may exceed the
    // source by.
    struct Case
    {
        const char* file;
        const char* encoder;
        int sampleRate;
        int extraFrames; // beyond the source's length
    };
    // Matroska records no AAC priming: the encoder's 1024 frames of delay stay, and the last
    // frame's padding.
    const Case cases[] = { { "clip.mp4", "aac", 48000, 0 }, { "clip.mkv", "libopus", 48000, 0 }, { "clip.mkv", "aac", 44100, 1912 } };

    ScratchFolder dir ("media-video");
    for (const auto& c : cases)
    {
        // For the Matroska AAC case, 88200 frames plus 1024 frames of priming make 89224, which is
        // padded up to 88 codec frames of 1024 (90112); that is the 1912 extra frames.
        const int frames = 2 * c.sampleRate;
        const auto first = toneBurst (2, frames, c.sampleRate);
        const auto second = toneBurst (2, frames, c.sampleRate, 0.2, 0.25f); // 12 dB quieter
        const auto file = dir / c.file;
        // Two audio streams with the same encoder; the 2.0 gives the file video, as the 1.0 does
        // for video-only.mp4.
        ASSERT_EQ (writeMediaFile (file, { { { c.encoder, first, c.sampleRate }, { c.encoder, second, c.sampleRate } }, 2.0 }), "")
            << c.file;

        const double firstLufs = integratedLufs (first, 2, c.sampleRate);
        // The default (-1) and stream 0 must both give the first track, and stream 1 the second,
        // 12.04 dB lower, which is a factor of 4 in amplitude.
        for (int stream : { -1, 0, 1 })
        {
            const auto label = juce::String (c.file) + " " + c.encoder + " stream " + juce::String (stream);
            MediaFileReader reader (file, stream);
            EXPECT_EQ (reader.getSampleRate(), c.sampleRate) << label;
            EXPECT_EQ (reader.getNumChannels(), 2) << label;
            EXPECT_EQ (reader.getLengthInFrames(), frames + c.extraFrames) << label;
            const auto decoded = readAll (reader);
            EXPECT_NEAR (integratedLufs (decoded, 2, c.sampleRate), firstLufs - (stream == 1 ? 12.04 : 0.0), 0.2) << label;
        }
        // Stream indices start at 0, so 2 is past the two audio tracks, and the refusal must say
        // how many there are.
        const auto message = refusal (file, 2);
        EXPECT_TRUE (message.contains (file.getFullPathName()) && message.contains ("no audio stream 2: it has 2")) << message;
    }
}

// More channels than two are mixed down to stereo: 5.1 with a tone on front left and another on
// the centre gives the first on the left only and the second on both sides, 3 dB down.
TEST (Media, SurroundMixesDownToStereo)
{
    constexpr int rate = 48000;
    const auto tones = toneBurst (2, rate, rate, 0.0);
    // Six silent channels, of which only 0 (front left) and 2 (centre) receive tones.
    juce::AudioBuffer<float> surround (6, rate);
    surround.clear();
    surround.copyFrom (0, 0, tones, 0, 0, rate); // front left: 440 Hz at -12 dBFS
    surround.copyFrom (2, 0, tones, 1, 0, rate); // centre: 1 kHz at -18 dBFS

    ScratchFolder dir ("media-surround");
    for (const auto* name : { "surround.flac", "surround.m4a" })
    {
        const auto file = dir / name;
        // FLAC and AAC are both written with all six channels; the reader, not the writer, must do
        // the downmix.
        ASSERT_EQ (writeMediaFile (file, { { { juce::String (name).endsWith ("flac") ? "flac" : "aac", surround, rate, 384000 } } }), "");
        MediaFileReader reader (file);
        EXPECT_EQ (reader.getNumChannels(), 2) << name;
        const auto stereo = readAll (reader);

        // Each side's level at 440 Hz and 1 kHz, by correlation with the source's tones.
        const auto levelDb = [&] (int channel, int toneChannel)
        {
            // This projects the channel onto the source tone over the middle half second (frames
            // 12000 to 35999): dot/norm is the tone's gain in that channel, and because the two
            // tones differ in frequency, each projection mostly ignores the other; -120 dB is the
            // floor for silence.
            double dot = 0.0, norm = 0.0;
            for (int i = rate / 4; i < rate * 3 / 4; ++i)
            {
                dot += (double) stereo.getSample (channel, i) * tones.getSample (toneChannel, i);
                norm += (double) tones.getSample (toneChannel, i) * tones.getSample (toneChannel, i);
            }
            return juce::Decibels::gainToDecibels (std::abs (dot) / norm, -120.0);
        };
        // Front left must stay whole on the left and below -40 dB on the right, and the centre
        // must reach each side at -3 dB, a gain of about 0.708.
        EXPECT_NEAR (levelDb (0, 0), 0.0, 0.3) << name;
        EXPECT_LT (levelDb (1, 0), -40.0) << name;
        EXPECT_NEAR (levelDb (0, 1), -3.0, 0.3) << name;
        EXPECT_NEAR (levelDb (1, 1), -3.0, 0.3) << name;
    }
}

// Files without usable audio get one line naming the file and what is wrong with it.
TEST (Media, UnusableFilesAreRefusedInOneLine)
{
    ScratchFolder dir ("media-refused");
    const auto tone = toneBurst (2, 4 * 44100, 44100);
    ASSERT_EQ (writeMediaFile (dir / "whole.mp3", { { { "libmp3lame", tone, 44100, 128000 } } }), "");
    // With faststart, the MP4 index is moved to the front, so half.m4a keeps it and reads as
    // truncated, while index-last.m4a keeps its index at the end, where cutting the end removes
    // it.
    ASSERT_EQ (writeMediaFile (dir / "whole.m4a", { { { "aac", tone, 44100 } }, 0.0, {}, "movflags=+faststart" }), "");
    // No audio streams, only one second of video.
    ASSERT_EQ (writeMediaFile (dir / "video-only.mp4", { {}, 1.0 }), "");
    // The 4-second source cut to its first half is what the expected "decoded 2.0 s of the 4.0 s"
    // message relies on.
    writeFirstHalf (dir / "whole.mp3", dir / "half.mp3");
    writeFirstHalf (dir / "whole.m4a", dir / "half.m4a");
    ASSERT_EQ (writeMediaFile (dir / "whole.ogg", { { { "libvorbis", tone, 44100 } } }), "");
    ASSERT_EQ (writeMediaFile (dir / "whole.opus", { { { "libopus", toneBurst (2, 4 * 48000, 48000), 48000 } } }), "");
    ASSERT_EQ (writeMediaFile (dir / "index-last.m4a", { { { "aac", tone, 44100 } } }), "");
    writeWithoutEnd (dir / "index-last.m4a", dir / "no-index.m4a", 1000);
    writeWithoutEnd (dir / "whole.ogg", dir / "cut.ogg", 100);
    writeWithoutEnd (dir / "whole.opus", dir / "cut.opus", 1);
    for (const auto* name : { "mp3", "m4a", "ogg", "opus" })
        writeDamagedCopy (dir / ("whole." + juce::String (name)), dir / ("damaged." + juce::String (name)));
    writeGarbage (dir / "garbage.mp3", 65536);
    writeGarbage (dir / "garbage.mp4", 65536);
    writeGarbage (dir / "garbage.ogg", 65536);
    (dir / "empty.wav").create();
    // A well-formed WAV whose 500 Hz rate the reader must refuse by value, not as undecodable.
    writeFile (dir / "rate500.wav", toneBurst (2, 1000, 500.0), 500.0, 16);

    struct Case
    {
        const char* file;
        const char* expected;
    };
    const Case cases[] = {
        { "video-only.mp4", "has no audio stream" },
        { "half.mp3", "is truncated or corrupt: decoded 2.0 s of the 4.0 s it declares" },
        { "half.m4a", "is truncated or corrupt: " },
        { "no-index.m4a", ": not an audio or video file FFmpeg can decode (or a damaged one)" },
        { "cut.ogg", "is truncated or corrupt: its last page is cut off after 3.0 s" },
        { "cut.opus", "is truncated or corrupt: its last page is cut off after " },
        { "damaged.mp3", "is truncated or corrupt: " },
        { "damaged.m4a", "is truncated or corrupt: " },
        { "damaged.ogg", "is truncated or corrupt: " },
        { "damaged.opus", "is truncated or corrupt: " },
        { "garbage.mp3", ": not an audio or video file FFmpeg can decode" },
        { "garbage.mp4", ": not an audio or video file FFmpeg can decode" },
        { "garbage.ogg", ": not an audio or video file FFmpeg can decode" },
        { "empty.wav", ": not an audio or video file FFmpeg can decode" },
        { "rate500.wav", "invalid sample rate 500 in " },
        { "missing.mp3", "input file not found" },
    };
    // Each message must contain the full path and the expected text, and have no line break.
    for (const auto& c : cases)
    {
        const auto file = dir / c.file;
        const auto message = refusal (file);
        EXPECT_TRUE (message.contains (file.getFullPathName())) << c.file << ": " << message;
        EXPECT_TRUE (message.contains (c.expected)) << c.file << ": " << message;
        EXPECT_FALSE (message.containsAnyOf ("\r\n")) << c.file << ": " << message;
    }
}

// A batch's probe reads headers only: it refuses what they show with openInput()'s message, and
// passes a file whose audio is cut or damaged past them, which openInput() then refuses.
TEST (Media, ProbeChecksHeadersWithoutDecoding)
{
    ScratchFolder dir ("media-probe");
    const auto tone = toneBurst (2, 4 * 44100, 44100);
    ASSERT_EQ (writeMediaFile (dir / "whole.mp3", { { { "libmp3lame", tone, 44100, 128000 } } }), "");
    ASSERT_EQ (writeMediaFile (dir / "whole.ogg", { { { "libvorbis", tone, 44100 } } }), "");
    ASSERT_EQ (writeMediaFile (dir / "video-only.mp4", { {}, 1.0 }), "");
    writeFirstHalf (dir / "whole.mp3", dir / "half.mp3");
    writeWithoutEnd (dir / "whole.ogg", dir / "cut.ogg", 100);
    writeDamagedCopy (dir / "whole.ogg", dir / "damaged.ogg");
    writeGarbage (dir / "garbage.mp3", 65536);
    writeGarbage (dir / "garbage.wav", 4096);
    writeFile (dir / "stereo.wav", tone, 44100.0, 16);
    (dir / "folder.mp3").createDirectory();

    struct Case
    {
        const char* file;
        int stream;
        bool probePasses, openPasses;
    };
    // Cut or damaged audio passes the probe and fails the open; a missing stream, a video-only
    // file, garbage, a missing file and a folder fail both.
    const Case cases[] = {
        { "whole.mp3", -1, true, true },       { "stereo.wav", -1, true, true },       { "stereo.wav", 0, true, true },
        { "half.mp3", -1, true, false },       { "cut.ogg", -1, true, false },         { "damaged.ogg", -1, true, false },
        { "whole.mp3", 1, false, false },      { "video-only.mp4", -1, false, false }, { "garbage.mp3", -1, false, false },
        { "garbage.wav", -1, false, false },   { "missing.mp3", -1, false, false },    { "folder.mp3", -1, false, false },
    };
    for (const auto& c : cases)
    {
        const auto file = dir / c.file;
        const auto label = juce::String (c.file) + " stream " + juce::String (c.stream);
        // refusalOf gives an empty string when the call does not throw, so the emptiness of each
        // message says whether that step passed.
        const auto probed = refusalOf ([&] { probeInput (file, c.stream); });
        const auto opened = refusalOf ([&] { openInput (file, c.stream); });
        EXPECT_EQ (probed.isEmpty(), c.probePasses) << label << ": " << probed;
        EXPECT_EQ (opened.isEmpty(), c.openPasses) << label << ": " << opened;
        // When the probe refuses, its message must be the same as openInput's.
        if (! c.probePasses)
        {
            EXPECT_EQ (probed, opened) << label;
        }
    }
}

// Tags come back from every container that carries them; an untagged or unreadable file has none.
TEST (Media, TagsReadBackFromEachContainer)
{
    // The accented title checks that non-ASCII UTF-8 text survives each container's tag format.
    const MediaTags tags { juce::CharPointer_UTF8 ("Épisode 12: the harbour"), "Studio Nord", "Season 3", "mastered for speech" };
    struct Case
    {
        const char* file;
        const char* encoder;
        int sampleRate;
    };
    const Case cases[] = { { "tagged.wav", "pcm_s16le", 44100 }, { "tagged.flac", "flac", 44100 },  { "tagged.mp3", "libmp3lame", 44100 },
                           { "tagged.m4a", "aac", 44100 },       { "tagged.ogg", "libvorbis", 44100 }, { "tagged.opus", "libopus", 48000 } };

    ScratchFolder dir ("media-tags");
    for (const auto& c : cases)
    {
        const auto file = dir / c.file;
        // Half a second of tone, no video, and the four tags.
        ASSERT_EQ (writeMediaFile (file, { { { c.encoder, toneBurst (2, c.sampleRate / 2, c.sampleRate), c.sampleRate } }, 0.0, tags }), "")
            << c.file;
        const auto read = readMediaTags (file);
        EXPECT_EQ (read.title, tags.title) << c.file;
        EXPECT_EQ (read.artist, tags.artist) << c.file;
        EXPECT_EQ (read.album, tags.album) << c.file;
        EXPECT_EQ (read.comment, tags.comment) << c.file;
    }

    ASSERT_EQ (writeMediaFile (dir / "untagged.mp3", { { { "libmp3lame", toneBurst (2, 22050, 44100), 44100 } } }), "");
    writeGarbage (dir / "garbage.m4a", 4096);
    // readMediaTags is called directly here, so an untagged, garbage or missing file must give
    // empty tags rather than throw.
    for (const auto* name : { "untagged.mp3", "garbage.m4a", "missing.ogg" })
        EXPECT_TRUE (readMediaTags (dir / name).isEmpty()) << name;
}

// WAV, AIFF and FLAC read through FFmpeg give exactly the samples, bits and format of the
// framework's readers.
TEST (Media, LosslessFilesMatchTheFileReadersBitForBit)
{
    struct Case
    {
        const char* file;
        int bits; // 32 with a .wav means float
        int channels;
        const char* description;
    };
    // An empty description means the description is not checked for that case.
    const Case cases[] = { { "pcm16.wav", 16, 2, "" }, { "pcm24.wav", 24, 2, "" }, { "float.wav", 32, 2, "" }, { "mono24.wav", 24, 1, "" },
                           { "pcm16.aiff", 16, 2, "" }, { "pcm24.aiff", 24, 2, "" }, { "pcm16.flac", 16, 2, "FLAC" },
                           { "pcm24.flac", 24, 2, "FLAC" } };

    ScratchFolder dir ("media-lossless");
    for (const auto& c : cases)
    {
        const auto file = dir / c.file;
        // 48077 frames, so the length is not a whole number of 4096- or 1001-frame blocks.
        writeFile (file, noise (c.channels, 48000 + 77, 0.5f, 11), 48000.0, c.bits);
        // The framework's own reader over the same file provides the reference values and samples.
        AudioFileReader expected (formats(), file);
        MediaFileReader reader (file);
        EXPECT_EQ (reader.getSampleRate(), expected.getSampleRate()) << c.file;
        EXPECT_EQ (reader.getNumChannels(), expected.getNumChannels()) << c.file;
        EXPECT_EQ (reader.getLengthInFrames(), expected.getLengthInFrames()) << c.file;
        EXPECT_EQ (reader.getBitsPerSample(), expected.getBitsPerSample()) << c.file;
        EXPECT_EQ (reader.isFloatingPoint(), expected.isFloatingPoint()) << c.file;
        EXPECT_FALSE (reader.isLossy()) << c.file;
        if (*c.description != 0)
        {
            EXPECT_EQ (reader.getDescription(), c.description) << c.file;
        }

        const int total = (int) expected.getLengthInFrames();
        juce::AudioBuffer<float> want (2, total);
        int position = 0;
        while (position < total)
            position += expected.read (want.getWritePointer (0, position), want.getWritePointer (1, position), std::min (4096, total - position));
        const auto got = readAll (reader);
        // Comparing raw bytes demands exactly the same float values, not merely close ones.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (std::memcmp (want.getReadPointer (ch), got.getReadPointer (ch), sizeof (float) * (size_t) total), 0)
                << c.file << " channel " << ch;
    }
}
