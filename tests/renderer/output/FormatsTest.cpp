/*
 * Runs the command-line renderer on real files and checks its output formats: inputs read and
 * outputs written by extension with the right bit depth, refused commands that leave no file
 * behind, the output quantiser's dither and rounding, and the progress line's text. Each format
 * case writes an input into a scratch folder, calls runCommand with the arguments a user would
 * give, and reads the result back with readFile. writeExtensibleWav builds a header variant the
 * framework's writer does not produce for stereo.
 */
#include "RenderTestUtils.h"

#include "output/OutputQuantiser.h"
#include "cli/Progress.h"

#include <set>

using namespace tavrin::render;
using namespace tavrin::render::test;

namespace
{
// A 24-bit stereo WAVE_FORMAT_EXTENSIBLE file, written by hand (the framework writes plain PCM
// headers for stereo).
void writeExtensibleWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate)
{
    juce::MemoryOutputStream data;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            // Samples are interleaved left then right, scaled to 24-bit integers and written low
            // byte first; the clamp maps +1.0 to 8388607 rather than overflowing, and 0.5 becomes
            // 4194304, written as 00 00 40.
            const auto v = (int) std::lround (juce::jlimit (-1.0f, 1.0f - 1.0f / 8388608.0f, audio.getSample (ch, i)) * 8388608.0f);
            data.writeByte ((char) (v & 0xff));
            data.writeByte ((char) ((v >> 8) & 0xff));
            data.writeByte ((char) ((v >> 16) & 0xff));
        }
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size covers "WAVE" (4), the fmt chunk's header (8) and body (40), the data chunk's
    // header (8) and the sample bytes.
    out.writeInt (4 + 8 + 40 + 8 + (int) data.getDataSize());
    out.write ("WAVEfmt ", 8);
    out.writeInt (40);
    // The 0xFFFE format tag marks the extensible layout; the readers must look past it to the
    // sub-format.
    out.writeShort ((short) 0xfffe);
    out.writeShort (2);
    out.writeInt (sampleRate);
    // Byte rate and block align follow from 2 channels of 3 bytes: 6 bytes per frame.
    out.writeInt (sampleRate * 6);
    out.writeShort (6);
    out.writeShort (24);
    // The 22-byte extension holds the valid bits (2 bytes), the channel mask (4) and the 16-byte
    // sub-format identifier.
    out.writeShort (22);
    out.writeShort (24);
    out.writeInt (3); // front left | front right
    const unsigned char pcm[] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
    out.write (pcm, sizeof (pcm));
    out.write ("data", 4);
    out.writeInt ((int) data.getDataSize());
    out << data;
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}
} // namespace

// Every readable input, written by extension, with the bit depth kept where the format allows it
// or chosen with --bits; mono comes back mono.
TEST (Formats, ReadWriteAndBitDepthTable)
{
    struct Case
    {
        const char* input;     // file name; the extension picks the format
        int inputBits;         // 32 with a .wav means float
        int channels;
        const char* output;
        const char* bits;      // --bits, or "" to keep
        int expectedBits;
        bool expectedFloat;
    };
    // Depth is kept where the output format can hold it: float WAV into AIFF becomes 24-bit
    // integer, a lossy input becomes 24-bit, and --bits overrides either.
    const Case cases[] = {
        { "pcm16.wav", 16, 2, "out.wav", "", 16, false },
        { "float.wav", 32, 2, "out.wav", "", 32, true },
        { "float.wav", 32, 2, "out.aiff", "", 24, false },
        { "pcm24.aiff", 24, 2, "out.flac", "", 24, false },
        { "pcm16.flac", 16, 2, "out.wav", "--bits 24", 24, false },
        { "pcm24.flac", 24, 2, "out.aif", "--bits 16", 16, false },
        { "pcm24.wav", 24, 2, "out.wav", "--bits 32f", 32, true },
        { "lossy.ogg", 16, 2, "out.wav", "", 24, false },
        { "mono24.wav", 24, 1, "out.flac", "", 24, false },
        { "extensible.wav", 24, 2, "out.wav", "", 24, false },
    };

    ScratchFolder dir ("formats");
    constexpr int kFrames = 24000;
    for (const auto& c : cases)
    {
        const auto in = dir / c.input;
        const auto out = dir / c.output;
        const auto audio = noise (c.channels, kFrames, 0.2f, 3);
        if (juce::String (c.input) == "extensible.wav")
        {
            writeExtensibleWav (in, audio, 48000);
            juce::MemoryBlock bytes;
            ASSERT_TRUE (in.loadFileAsData (bytes));
            // Offset 20 is the format tag (12 bytes of RIFF header plus 8 of fmt header), so these
            // bytes confirm that the file really is extensible.
            ASSERT_EQ ((uint8_t) bytes[20], 0xfe);
            ASSERT_EQ ((uint8_t) bytes[21], 0xff);
        }
        else
            writeFile (in, audio, 48000.0, c.inputBits, juce::String (c.input).endsWith (".ogg") ? 5 : 0);

        juce::StringArray args { "--single-pass" };
        // An empty bits string yields an empty token, which removeEmptyStrings drops, leaving only
        // --single-pass before the paths.
        args.addTokens (c.bits, " ", "");
        args.removeEmptyStrings();
        args.addArray ({ in.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (runCommand (args), 0) << c.input << " -> " << c.output;

        const auto written = readFile (out);
        const auto label = juce::String (c.input) + " -> " + c.output + " " + c.bits;
        EXPECT_EQ (written.audio.getNumChannels(), c.channels) << label;
        EXPECT_EQ (written.audio.getNumSamples(), kFrames) << label;
        EXPECT_EQ (written.sampleRate, 48000.0) << label;
        EXPECT_EQ (written.bitsPerSample, c.expectedBits) << label;
        EXPECT_EQ (written.floatingPoint, c.expectedFloat) << label;
        // The second half must carry signal, so an output that goes silent midway fails.
        EXPECT_GT (written.audio.getMagnitude (0, kFrames / 2, kFrames / 2), 0.01f) << label;
        out.deleteFile();
    }
}

TEST (Formats, RefusedInputsAndOutputsLeaveNothingBehind)
{
    ScratchFolder dir ("refused");
    (dir / "cut.mp3").replaceWithText ("ID3 and nothing after it");
    writeFile (dir / "stereo.wav", noise (2, 4800), 48000.0, 24);
    struct Case
    {
        juce::StringArray args;
        const char* output;
    };
    // The three cases are an input that cannot be decoded, 32-bit float asked of FLAC, and an
    // output extension that names no format.
    const Case cases[] = {
        { { (dir / "cut.mp3").getFullPathName(), (dir / "out.wav").getFullPathName() }, "out.wav" },
        { { "--bits", "32f", (dir / "stereo.wav").getFullPathName(), (dir / "out.flac").getFullPathName() }, "out.flac" },
        { { (dir / "stereo.wav").getFullPathName(), (dir / "out.txt").getFullPathName() }, "out.txt" },
    };
    for (const auto& c : cases)
    {
        EXPECT_NE (runCommand (c.args), 0) << c.args.joinIntoString (" ");
        EXPECT_FALSE ((dir / c.output).exists()) << c.args.joinIntoString (" ");
    }
    // Only the two inputs may remain; the second count includes hidden files, so a leftover hidden
    // temporary file also fails.
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2);
    EXPECT_EQ (dir.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}

TEST (OutputQuantiser, SixteenBitIsDitheredOntoTheGridAndWiderFormatsAreNot)
{
    constexpr double kLsb = 1.0 / 32768.0;
    OutputQuantiser sixteen (16, false);
    EXPECT_TRUE (sixteen.isDithered());
    double sum = 0.0;
    std::set<float> seen;
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i)
    {
        // An input of 0.3 LSB must come out on the 16-bit grid every time, average near 0.3 LSB,
        // and take at least three distinct values.
        const float q = sixteen.process ((float) (0.3 * kLsb));
        EXPECT_EQ (std::fmod ((double) q / kLsb, 1.0), 0.0);
        sum += q;
        seen.insert (q);
    }
    EXPECT_NEAR (sum / kCount / kLsb, 0.3, 0.02); // dither keeps a sub-LSB level on average
    EXPECT_GE (seen.size(), 3u);
    // +1.0 clips to the largest 16-bit step, 32767/32768, while -1.0 is on the grid already.
    EXPECT_EQ (sixteen.process (1.0f), (float) (32767.0 / 32768.0));
    EXPECT_EQ (sixteen.process (-1.0f), -1.0f);

    OutputQuantiser twentyFour (24, false);
    EXPECT_FALSE (twentyFour.isDithered());
    // At 24 bits there is no dither, only rounding: 0.3 LSB goes to 0 and 0.7 LSB to 1 LSB.
    EXPECT_EQ (twentyFour.process (0.3f / 8388608.0f), 0.0f);
    EXPECT_EQ (twentyFour.process (0.7f / 8388608.0f), 1.0f / 8388608.0f);

    OutputQuantiser floating (32, true);
    EXPECT_EQ (floating.process (0.123456789f), 0.123456789f);
}

TEST (Progress, LineShowsBarPercentElapsedAndRemaining)
{
    // The bar has one # per filled cell of the given width, and the percentage is padded to three
    // places; the remaining time is left out at zero progress, and 3725 seconds shows as 1:02:05.
    EXPECT_EQ (progressLine (0.5, 5.0, 10), "[#####-----]  50%  0:05 elapsed  0:05 left");
    EXPECT_EQ (progressLine (0.0, 0.0, 4), "[----]   0%  0:00 elapsed");
    EXPECT_EQ (progressLine (1.0, 3725.0, 4), "[####] 100%  1:02:05 elapsed  0:00 left");
}
