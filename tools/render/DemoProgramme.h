#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavrin::render
{
constexpr double kDemoSampleRate = 48000.0;

// About 30 s of stereo programme at 48 kHz: speech-like bursts, a pause, music-like material
// with bass, chords and percussion, and a quiet tail. Deterministic.
juce::AudioBuffer<float> makeDemoProgramme();
} // namespace tavrin::render
