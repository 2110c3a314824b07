#pragma once

#include "model/dsp/Stereo.h"

#include <cstdint>

namespace tavrin::test
{
// A deterministic stereo programme at 48 kHz for regression renders and benchmarks, built from
// plain arithmetic only (no libm calls), so the input is the same on every platform. It cycles
// through eight 3-second scenes that reach every part of the chain: speech-like bursts, music
// with bass, digital silence (freeze gate), loud clipped bass (clipper and limiter), quiet noise,
// one-sided and out-of-phase stereo, bright high-frequency content and isolated clicks. Each
// cycle plays 2 dB quieter than the one before, down to -12 dB, then starts again.
class ReferenceProgramme
{
public:
    static constexpr int64_t kSceneSamples = 3 * 48000;
    static constexpr int kScenes = 8;

    Stereo next() noexcept
    {
        const int64_t n = position++;
        const int scene = static_cast<int> ((n / kSceneSamples) % kScenes);
        const int64_t local = n % kSceneSamples;
        const int cycle = static_cast<int> ((n / (kSceneSamples * kScenes)) % 7);
        const double level = cycleGain[cycle];

        const double w = white();
        pink = 0.97 * pink + 0.03 * w;
        bass.step();
        low.step();
        mid.step();
        high.step();
        air.step();

        Stereo x {};
        switch (scene)
        {
            case 0: // speech-like: a 140 Hz pulse train through a formant, in syllables
            {
                const double pulse = (n % 343) == 0 ? 1.0 : 0.0;
                formant = 1.6 * formant - 0.8 * formantPrevious + 0.2 * pulse + 0.02 * w;
                formantPrevious = formantOld;
                formantOld = formant;
                const double syllable = (local % 12000) < 8400 ? 1.0 : 0.0;
                const double v = 0.9 * syllable * formant;
                x = { v, 0.95 * v };
                break;
            }
            case 1: // music: bass, a chord, noise hats
            {
                const double hats = (local % 6000) < 600 ? 0.3 * w : 0.0;
                x = { 0.35 * bass.s + 0.15 * low.s + 0.1 * mid.s + hats,
                      0.35 * bass.s + 0.15 * mid.s + 0.1 * high.s + 0.8 * hats };
                break;
            }
            case 2: // digital silence
                break;
            case 3: // loud clipped bass with a bright edge
            {
                const double b = clip (3.0 * bass.s + 0.5 * low.s);
                x = { 0.99 * b + 0.05 * pink, 0.97 * b - 0.05 * pink };
                break;
            }
            case 4: // quiet noise around -50 dBFS
                x = { 0.003 * w, 0.003 * pink };
                break;
            case 5: // left only, then out of phase
                if (local < kSceneSamples / 2)
                    x = { 0.5 * mid.s + 0.2 * pink, 0.0 };
                else
                    x = { 0.4 * low.s + 0.1 * w, -0.4 * low.s - 0.1 * w };
                break;
            case 6: // bright: high tones and hiss
                x = { 0.3 * air.s + 0.2 * high.s + 0.1 * w, 0.3 * high.s + 0.15 * w };
                break;
            default: // isolated full-scale clicks over a low hum
            {
                const double click = (local % 9600) == 0 ? 1.0 : ((local % 9600) == 1 ? -1.0 : 0.0);
                x = { 0.05 * bass.s + click, 0.05 * bass.s - click };
                break;
            }
        }
        return { level * x[0], level * x[1] };
    }

    int64_t samplesPlayed() const noexcept { return position; }

private:
    // Sine oscillator by rotation: cos/sin of the step angle are given, so no libm is needed.
    struct Oscillator
    {
        double c, s0, s = 0.0, r = 1.0;   // rotation cos, sin; state (s, r)
        void step() noexcept
        {
            const double sNext = c * s + s0 * r;
            const double rNext = c * r - s0 * s;
            s = sNext;
            r = rNext;
        }
    };

    double white() noexcept
    {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double> (static_cast<int32_t> (seed >> 32)) / 2147483648.0;
    }

    static double clip (double v) noexcept { return v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v); }

    static constexpr double cycleGain[7] = { 1.0, 0.7943282347242815, 0.6309573444801932, 0.5011872336272722,
                                             0.3981071705534972, 0.31622776601683794, 0.251188643150958 };

    int64_t position = 0;
    uint64_t seed = 0x2545F4914F6CDD1Dull;
    double pink = 0.0;
    double formant = 0.0, formantOld = 0.0, formantPrevious = 0.0;
    // cos and sin of 2 pi f / 48000 for 55, 220, 659 and 4400 Hz; 12 kHz is a quarter turn
    Oscillator bass { 0.9999740838330242, 0.00719942097003321 };
    Oscillator low { 0.9995853681937397, 0.02879395236826347 };
    Oscillator mid { 0.9962816628163678, 0.08615595357172487 };
    Oscillator high { 0.838670567945424, 0.5446390350150271 };
    Oscillator air { 0.0, 1.0 };
};
} // namespace tavrin::test
