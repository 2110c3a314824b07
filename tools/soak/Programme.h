#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tavrin::soak
{
// Endless varied stereo programme, generated block by block: segments of 4 to 40 s of silence,
// pink noise, sweeps, speech-like bursts with pauses, drums over tones, hot and clipped material,
// DC, one-sided and anti-phase stereo, clicks; levels from -50 to +6 dBFS. Deterministic for
// a seed.
class Programme
{
public:
    Programme (double sampleRate, juce::int64 seed);

    void render (float* left, float* right, int numSamples) noexcept;

    // Name of the current segment, for reports.
    const char* segmentName() const noexcept;

private:
    enum Kind { silence, pinkNoise, sweep, speech, drumsAndTones, clippedSquare, hotNoise, dcAndBass, oneSided, antiPhase, clicks, kindCount };

    void startSegment() noexcept;
    float white() noexcept { return 2.0f * random.nextFloat() - 1.0f; }
    float pink() noexcept;
    void sample (float& l, float& r) noexcept;

    const double sampleRate;
    juce::Random random;
    Kind kind = silence;
    juce::int64 remaining = 0, position = 0;
    float gain = 0.0f;
    double phase = 0.0, frequencyHz = 100.0, sweepRate = 1.0;
    std::array<float, 7> pinkState {};
};
} // namespace tavrin::soak
