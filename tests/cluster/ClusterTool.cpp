// Fixtures and checks for the cluster test and the scaling figures:
//   tavrin-cluster-tool programmes DIR COUNT MIN_SECONDS MAX_SECONDS [SEED]
//       writes COUNT programmes (speech, music and pauses at loudness from -31 to -14 LUFS),
//       every third as MP3, the others as 24-bit WAV, named prog-NNN.wav|mp3
//   tavrin-cluster-tool measure FILE...
//       prints "FILE<TAB>integrated LUFS<TAB>true peak dBTP" per file, decoded as a player does
#include "MediaFixtures.h"

#include "RenderError.h"

#include "input/DemoProgramme.h"
#include "input/MediaFileReader.h"
#include "report/LoudnessAnalyser.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

using namespace tavrin::render;

namespace
{
// Every fixture is written and measured at this rate.
constexpr int kRate = 48000;

// Integrated loudness of the whole buffer, used to scale a programme to its target.
double loudnessOf (const juce::AudioBuffer<float>& audio)
{
    LoudnessAnalyser analyser (audio.getNumChannels(), kRate);
    analyser.add (audio.getArrayOfReadPointers(), audio.getNumSamples());
    return analyser.getStats().integratedLufs;
}

// Speech and music in turns with short pauses, as a magazine programme runs.
juce::AudioBuffer<float> programme (int seconds, juce::Random& random)
{
    // The buffer is cleared first, so the gaps between segments stay silent.
    juce::AudioBuffer<float> audio (2, seconds * kRate);
    audio.clear();
    for (int at = 0; at < audio.getNumSamples();)
    {
        // Segments run 4 to 15 seconds (nextInt (12) gives 0 to 11) and are clipped to what is
        // left of the buffer.
        const int length = std::min (audio.getNumSamples() - at, (4 + random.nextInt (12)) * kRate);
        // About 60% of segments are speech. Its third argument runs from 95 to 224 and the level
        // from 0.2 to 0.5; music gets the same level range.
        if (random.nextFloat() < 0.6f)
            addSpeech (audio, at, length, 95.0 + random.nextInt (130), 0.2f + 0.3f * random.nextFloat());
        else
            addMusic (audio, at, length, 0.2f + 0.3f * random.nextFloat());
        // A gap of up to just under half a second follows. It can push `at` past the end, which
        // ends the loop.
        at += length + random.nextInt (kRate / 2);
    }
    // The target runs from -31 to just under -14 LUFS. E.g. measured -25 with a target of -20
    // gives +5 dB, a gain of about 1.78.
    const double target = -31.0 + 17.0 * random.nextDouble();
    audio.applyGain ((float) std::pow (10.0, (target - loudnessOf (audio)) / 20.0));
    return audio;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    // 24-bit stereo at kRate. A null stream or a refused format leaves the writer null, and the
    // function returns false.
    std::unique_ptr<juce::AudioFormatWriter> writer (stream ? wav.createWriterFor (stream.get(), kRate, 2, 24, {}, 0) : nullptr);
    if (writer == nullptr)
        return false;
    // On success the writer owns the stream, so the unique_ptr gives it up to avoid a double
    // delete.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

int writeProgrammes (const juce::File& folder, int count, int minSeconds, int maxSeconds, int seed)
{
    folder.createDirectory();
    // One generator drives lengths, content and loudness, so the same seed reproduces the same set
    // of files.
    juce::Random random (seed);
    for (int i = 0; i < count; ++i)
    {
        // Lengths run from minSeconds to maxSeconds inclusive, e.g. 60 and 120 give nextInt (61),
        // so 60 to 120. std::max keeps the bound at least 1 when max is below min.
        const auto audio = programme (minSeconds + random.nextInt (std::max (1, maxSeconds - minSeconds + 1)), random);
        // Indices 2, 5, 8 and so on are MP3 at 192 kbps; the rest are WAV.
        const bool mp3 = i % 3 == 2;
        const auto file = folder.getChildFile (juce::String::formatted ("prog-%03d.", i) + (mp3 ? "mp3" : "wav"));
        const auto error = mp3 ? test::writeMediaFile (file, { { { "libmp3lame", audio, kRate, 192000 } } })
                               : juce::String (writeWav (file, audio) ? "" : "cannot write");
        // The first file that cannot be written stops the run with status 1.
        if (error.isNotEmpty())
        {
            std::cerr << file.getFullPathName() << ": " << error << std::endl;
            return 1;
        }
    }
    return 0;
}

int measure (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        MediaFileReader reader (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        LoudnessAnalyser analyser (reader.getNumChannels(), reader.getSampleRate());
        std::vector<float> left (16384), right (16384);
        // The file is read in 16384-frame blocks until read returns 0. Loudness and peak are
        // printed with two decimals.
        while (const int n = reader.read (left.data(), right.data(), 16384))
        {
            const float* channels[] = { left.data(), right.data() };
            analyser.add (channels, n);
        }
        const auto stats = analyser.getStats();
        std::cout << path << "\t" << juce::String (stats.integratedLufs, 2) << "\t" << juce::String (stats.truePeakDbtp, 2) << "\n";
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);
    try
    {
        // With no arguments args[0] is an empty string, so both branches fail and the usage text
        // is printed with status 2. The seed defaults to 1.
        if (args[0] == "programmes" && args.size() >= 5)
            return writeProgrammes (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), args[2].getIntValue(),
                                    args[3].getIntValue(), args[4].getIntValue(), args.size() > 5 ? args[5].getIntValue() : 1);
        if (args[0] == "measure" && args.size() >= 2)
            return measure (juce::StringArray (args.begin() + 1, args.size() - 1));
    }
    catch (const RenderError& e)
    {
        std::cerr << e.message << std::endl;
        return 1;
    }
    std::cerr << "usage: tavrin-cluster-tool programmes DIR COUNT MIN_SECONDS MAX_SECONDS [SEED]\n"
                 "       tavrin-cluster-tool measure FILE...\n";
    return 2;
}
