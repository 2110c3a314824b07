#pragma once

#include "deliver/DeliveryChoice.h"
#include "input/DemoProgramme.h"
#include "report/LoudnessAnalyser.h"
#include "tests/support/TempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace tavrin::deliver::test
{
constexpr int kFs = 48000;

// A fresh folder under the system's temporary folder, removed with the object.
struct ScratchFolder : tavrin::test::ScratchFolder
{
    ScratchFolder() : tavrin::test::ScratchFolder ("tavrin-deliver-test") {}
};

// Speech or music from the demo programme's generators, stereo at 48 kHz, scaled to `lufs`.
inline juce::AudioBuffer<float> programme (bool isSpeech, double seconds, double lufs)
{
    juce::AudioBuffer<float> b (2, (int) (seconds * kFs));
    b.clear();
    if (isSpeech)
        render::addSpeech (b, 0, b.getNumSamples(), 120.0, 0.3f);
    else
        render::addMusic (b, 0, b.getNumSamples(), 0.3f);
    render::LoudnessAnalyser analyser (2, kFs);
    analyser.add (b.getArrayOfReadPointers(), b.getNumSamples());
    b.applyGain ((float) std::pow (10.0, (lufs - analyser.getStats().integratedLufs) / 20.0));
    return b;
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), kFs, (unsigned int) audio.getNumChannels(), 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// The file's figures by libebur128.
inline render::LoudnessStats measureFile (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return { NAN, NAN, NAN, NAN };
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    render::LoudnessAnalyser analyser (audio.getNumChannels(), reader->sampleRate);
    analyser.add (audio.getArrayOfReadPointers(), audio.getNumSamples());
    return analyser.getStats();
}

// Every file in the folder, hidden ones too.
inline juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

inline DeliveryChoice podcastInto (const juce::File& folder)
{
    DeliveryChoice c;
    c.standard = "podcast";
    c.outputFolder = folder;
    c.format = "wav";
    return c;
}

// Runs the message loop until `done` holds or the timeout passes; returns whether it holds.
template <typename Condition>
bool pumpUntil (Condition&& done, int timeoutMilliseconds)
{
    for (int waited = 0; ! done() && waited < timeoutMilliseconds; waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return done();
}

// Waits on this thread (no message loop) until `done` holds or the timeout passes.
template <typename Condition>
bool waitUntil (Condition&& done, int timeoutMilliseconds)
{
    for (int waited = 0; ! done() && waited < timeoutMilliseconds; waited += 5)
        juce::Thread::sleep (5);
    return done();
}

inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}
} // namespace tavrin::deliver::test
