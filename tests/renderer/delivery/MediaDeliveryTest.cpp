/*
 * Encodes a synthetic speech MP3 with tags, then runs the delivery command on it and checks the
 * decoded results and the report. The first test renders it to MP3, AAC and Opus, decodes each
 * output and measures it again, and checks the report's fields and the carried-over tags. The
 * second test takes AAC audio from an MP4 to a -23 LUFS WAV, and mixes a six-channel WAV down to
 * stereo.
 */
#include "RenderTestUtils.h"

#include "delivery/Delivery.h"
#include "input/MediaFileReader.h"
#include "output/MediaFileWriter.h"
#include "MediaFixtures.h"

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// Encodes the buffer in the lossy format that lossyFormatFor picks for the file, at `kbps`, with
// the tags. The file is complete only after commit, which runs after all samples are written.
void writeEncoded (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int kbps,
                   const MediaTags& tags)
{
    MediaFileWriter writer ({ lossyFormatFor (file), kbps, sampleRate }, file, audio.getNumChannels(), tags);
    writer.write (audio.getArrayOfReadPointers(), audio.getNumSamples());
    writer.commit();
}

struct Decoded
{
    LoudnessStats stats;
    double sampleRate = 0.0;
    int channels = 0;
    juce::int64 frames = 0;
};

Decoded decode (const juce::File& file)
{
    MediaFileReader reader (file);
    // Stats start empty; rate, channel count and length come from the reader before any audio is
    // read.
    Decoded d { {}, reader.getSampleRate(), reader.getNumChannels(), reader.getLengthInFrames() };
    // The reader fills a left and a right pointer, so the buffer always has two channels whatever
    // the file holds.
    juce::AudioBuffer<float> audio (2, (int) d.frames);
    reader.read (audio.getWritePointer (0), audio.getWritePointer (1), (int) d.frames);
    LoadedFile loaded;
    // Only the first d.channels of the two channels are measured, at the reader's rate.
    loaded.audio = juce::AudioBuffer<float> (audio.getArrayOfWritePointers(), d.channels, (int) d.frames);
    loaded.sampleRate = d.sampleRate;
    d.stats = measure (loaded);
    return d;
}
} // namespace

// A podcast MP3 delivered as MP3, AAC and Opus: the decoded files meet the target and the ceiling,
// keep the source's tags, and the report says what was measured.
TEST (MediaDelivery, LossyOutputsMeetTheGoalDecoded)
{
    ScratchFolder dir ("media-delivery");
    // The fields are title, artist, album and comment, in the order the checks below compare them.
    const MediaTags tags { "Episode 12", "Tavrin Radio", "Season 2", "made in a test" };
    const auto source = dir / "episode.mp3";
    const double sourceRate = 44100.0;
    // The source sits at -21 LUFS, so each output must be gained about 5 dB up to reach -16.
    writeEncoded (source, atLoudness (speech (20, 0.25f), -21.0, sourceRate), sourceRate, 128, tags);

    struct Case
    {
        const char* output;
        juce::StringArray options;
        const char* encoding;
        double rate;
    };
    // MP3 with no options is expected at 192 kbps and AAC is forced to 128k. Opus is expected at
    // 48000 Hz where the other two stay at 44100.
    const Case cases[] = {
        { "out.mp3", {}, "MP3 192 kbps", 44100.0 },
        { "out.m4a", { "--bitrate", "128k" }, "AAC 128 kbps", 44100.0 },
        { "out.opus", {}, "Opus 128 kbps", 48000.0 },
    };
    for (const auto& c : cases)
    {
        const auto out = dir / c.output;
        // One report path serves every case and is overwritten each run; on failure its text is
        // printed with the output name.
        const auto report = dir / "report.json";
        auto args = c.options;
        args.addArray ({ "--report", report.getFullPathName(), source.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (runCommand (args), 0) << c.output << "\n" << report.loadFileAsString();

        const auto decoded = decode (out);
        EXPECT_EQ (decoded.sampleRate, c.rate) << c.output;
        // The length scales with the rate change. For Opus, 20 * kFs frames at 44100 Hz become 20
        // * kFs * 48000 / 44100 frames, rounded.
        EXPECT_EQ (decoded.frames, std::llround (20 * kFs * c.rate / sourceRate)) << c.output; // priming and padding trimmed
        EXPECT_EQ (decoded.channels, 2) << c.output;
        // No --target or --ceiling is given, so these are the goal the command is expected to use
        // by default.
        EXPECT_NEAR (decoded.stats.integratedLufs, -16.0, kLoudnessToleranceLu) << c.output;
        EXPECT_LE (decoded.stats.truePeakDbtp, -1.0) << c.output;

        const auto json = readJson (report);
        EXPECT_TRUE ((bool) json["delivery"]["met"]) << c.output;
        EXPECT_EQ (json["delivery"]["measuredAfterEncoding"].toString(), c.encoding) << c.output;
        // The report rounds to hundredths. A decoded -16.004 must appear as -16.0.
        EXPECT_EQ ((double) json["output"]["integratedLufs"], std::round (decoded.stats.integratedLufs * 100.0) / 100.0);
        EXPECT_EQ ((double) json["output"]["encoding"]["sampleRateHz"], c.rate) << c.output;

        const auto written = readMediaTags (out);
        EXPECT_EQ (written.title, tags.title) << c.output;
        EXPECT_EQ (written.artist, tags.artist) << c.output;
        EXPECT_EQ (written.album, tags.album) << c.output;
        EXPECT_EQ (written.comment, tags.comment) << c.output;
        std::cout << c.output << ": " << decoded.stats.integratedLufs << " LUFS, " << decoded.stats.truePeakDbtp
                  << " dBTP decoded, " << json["delivery"]["passes"].getArray()->size() << " passes" << std::endl;
    }
}

// The speech of a video file, delivered for broadcast; a surround WAV comes out stereo.
TEST (MediaDelivery, VideoSpeechAndSurroundSources)
{
    ScratchFolder dir ("media-video");
    const auto video = dir / "interview.mp4";
    ASSERT_EQ (writeMediaFile (video, { { { "aac", atLoudness (speech (15, 0.25f), -27.0), 48000, 192000 } }, 15.0, {}, {} }), "");
    const auto delivered = dir / "interview.wav";
    const auto report = dir / "report.json";
    ASSERT_EQ (runCommand ({ "--target", "-23", "--report", report.getFullPathName(), video.getFullPathName(),
                             delivered.getFullPathName() }), 0) << report.loadFileAsString();
    const auto written = readFile (delivered);
    EXPECT_EQ (written.audio.getNumSamples(), 15 * 48000);
    EXPECT_NEAR (measure (written).integratedLufs, -23.0, kLoudnessToleranceLu);
    EXPECT_LE (measure (written).truePeakDbtp, -1.0);
    EXPECT_EQ (readJson (report)["input"]["format"].toString().upToFirstOccurrenceOf (",", false, false), "AAC");

    const auto surround = dir / "surround.wav";
    writeFile (surround, noise (6, 48000), 48000.0, 24);
    ASSERT_EQ (runCommand ({ "--single-pass", surround.getFullPathName(), (dir / "stereo.wav").getFullPathName() }), 0);
    const auto stereo = readFile (dir / "stereo.wav");
    EXPECT_EQ (stereo.audio.getNumChannels(), 2);
    EXPECT_EQ (stereo.audio.getNumSamples(), 48000);
}
