/*
 * Builds a 30-second stereo test programme that comes out the same on every build, by adding the
 * output of two generators into one buffer. addSpeech drives three moving resonators with a pulse
 * train of wandering pitch, under half-sine syllable envelopes. addMusic sums bass, a three-note
 * chord, a pitch-swept kick and high-passed noise on a 112 bpm grid. Each call starts a fresh Lcg
 * with the same seed, and each generator stops at the buffer's end.
 */
#include "input/DemoProgramme.h"

#include <cmath>

namespace tavrin::render
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

// Deterministic white noise in [-1, 1].
struct Lcg
{
    uint32_t state = 22222u;
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        // The state divided by 2^31 lies in [0, 2), so the result spans [-1, 1).
        return (float) ((double) state / 2147483648.0 - 1.0);
    }
};

// Two-pole resonator used as a vocal formant.
struct Resonator
{
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    void set (double hz, double bandwidthHz, double fs)
    {
        // Pole radius from the bandwidth: 80 Hz at 48 kHz gives r ≈ 0.9948 and gain = 1 - r ≈
        // 0.0052; wider bands give a smaller r and a larger gain.
        const double r = std::exp (-M_PI * bandwidthHz / fs);
        a1 = 2.0 * r * std::cos (kTwoPi * hz / fs);
        a2 = -r * r;
        gain = 1.0 - r;
    }
    double process (double x)
    {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};
} // namespace

// Speech-like: a glottal pulse train with a gliding pitch through three moving formants,
// shaped into syllables of 120-300 ms with short gaps.
void addSpeech (juce::AudioBuffer<float>& out, int start, int length, double basePitchHz, float level)
{
    const double fs = kDemoSampleRate;
    Resonator f1, f2, f3;
    Lcg noise;
    double phase = 0.0;
    int syllableStart = start;
    int syllableLength = 9000;
    int syllableIndex = 0;
    for (int n = start; n < start + length && n < out.getNumSamples(); ++n)
    {
        // When a syllable ends, the next is scheduled after a gap of 1500, 2700 or 3900 frames and
        // lasts 6000 to 14399 frames; for syllable 1 that is a 2700-frame gap and 9371 frames.
        // During the gap local is negative, so env stays 0.
        if (n >= syllableStart + syllableLength)
        {
            ++syllableIndex;
            syllableStart = n + 1500 + (syllableIndex % 3) * 1200;
            syllableLength = 6000 + (syllableIndex * 3371) % 8400;
        }
        const int local = n - syllableStart;
        double env = 0.0;
        if (local >= 0 && local < syllableLength)
            env = std::sin (M_PI * local / syllableLength);
        const double t = (double) (n - start) / fs;
        const double vowel = 0.5 + 0.5 * std::sin (kTwoPi * 2.7 * t + syllableIndex);
        // Coefficients are recomputed every sample because the formants move with vowel; each
        // filter keeps its y1/y2 history across the change.
        f1.set (400.0 + 400.0 * vowel, 80.0, fs);
        f2.set (1100.0 + 900.0 * (1.0 - vowel), 110.0, fs);
        f3.set (2600.0, 160.0, fs);

        // Pitch varies by ±12 % at 0.9 Hz. The phase accumulator emits a one-sample impulse each
        // time it passes 1, about every 417 frames at 115 Hz.
        const double pitch = basePitchHz * (1.0 + 0.12 * std::sin (kTwoPi * 0.9 * t));
        phase += pitch / fs;
        double pulse = 0.0;
        if (phase >= 1.0)
        {
            phase -= 1.0;
            pulse = 1.0;
        }
        const double excitation = pulse + 0.02 * noise.next();
        const double voiced = f1.process (excitation) * 3.0 + f2.process (excitation) * 2.0 + f3.process (excitation);
        const float s = level * (float) (env * voiced);
        out.addSample (0, n, s);
        out.addSample (1, n, s * 0.95f);
    }
}

// Music-like: bass line, sustained chords panned apart, kick and hi-hat.
void addMusic (juce::AudioBuffer<float>& out, int start, int length, float level)
{
    const double fs = kDemoSampleRate;
    const double bpm = 112.0;
    // At 48 kHz and 112 bpm a beat is 25714 frames after truncation, and bar cycles through 0..3
    // once every four beats.
    const int beat = (int) (fs * 60.0 / bpm);
    const double bassNotes[] = { 55.0, 55.0, 73.42, 65.41 };
    const double chordRoots[] = { 220.0, 220.0, 293.66, 261.63 };
    Lcg noise;
    double hatState = 0.0;
    for (int n = start; n < start + length && n < out.getNumSamples(); ++n)
    {
        const int local = n - start;
        const int bar = (local / (beat * 4)) % 4;
        const int inBeat = local % beat;
        const double t = (double) local / fs;
        const double tb = (double) inBeat / fs;

        const double bass = 0.45 * std::sin (kTwoPi * bassNotes[bar] * t) * std::exp (-tb * 3.0);
        double chord = 0.0;
        for (const double ratio : { 1.0, 1.25, 1.5 })
            chord += 0.06 * std::sin (kTwoPi * chordRoots[bar] * ratio * t + ratio);
        // Within each beat the kick sweeps from 140 Hz down to 50 Hz while it decays.
        const double kickFreq = 50.0 + 90.0 * std::exp (-tb * 30.0);
        const double kick = 0.8 * std::sin (kTwoPi * kickFreq * tb) * std::exp (-tb * 12.0);
        const double white = noise.next();
        // The first difference of the noise acts as a simple high-pass; the hat's decay restarts
        // every half beat (12857 frames).
        const double hp = white - hatState;
        hatState = white;
        const int half = beat / 2;
        const double hat = 0.12 * hp * std::exp (-(double) (inBeat % half) / fs * 60.0);

        const double fadeIn = std::min (1.0, t / 0.5);
        const double fadeOut = std::min (1.0, (double) (length - local) / (fs * 0.5));
        const double g = level * fadeIn * fadeOut;
        out.addSample (0, n, (float) (g * (bass + kick + chord * 1.3 + hat * 0.7)));
        out.addSample (1, n, (float) (g * (bass + kick + chord * 0.7 + hat * 1.3)));
    }
}

juce::AudioBuffer<float> makeDemoProgramme()
{
    const int fs = (int) kDemoSampleRate;
    juce::AudioBuffer<float> out (2, 30 * fs);
    // Needed because every generator adds into the buffer rather than overwriting it.
    out.clear();
    addSpeech (out, 0, 9 * fs, 115.0, 0.25f);           // speech at a moderate level
    addSpeech (out, 10 * fs, 3 * fs, 190.0, 0.06f);     // quiet second voice after a pause
    addMusic (out, 14 * fs, 12 * fs, 0.5f);              // loud music
    addSpeech (out, 27 * fs, 3 * fs, 130.0, 0.15f);     // speech over nothing
    return out;
}
} // namespace tavrin::render
