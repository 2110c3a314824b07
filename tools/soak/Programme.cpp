/*
 * Generates a stereo test signal one sample at a time from a seeded random source. render counts
 * down the current segment and calls startSegment for a new kind, length, level and tone when it
 * runs out. sample then produces that kind and scales it by the segment gain. The tone phase
 * carries across segments while the segment clock restarts.
 */
#include "Programme.h"

#include <cmath>

namespace tavrin::soak
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

constexpr const char* kNames[] = { "silence", "pink noise", "sweep", "speech", "drums and tones", "clipped square",
                                   "hot noise", "DC and bass", "one-sided", "anti-phase", "clicks" };
} // namespace

Programme::Programme (double rate, juce::int64 seed) : sampleRate (rate), random (seed)
{
    startSegment();
}

const char* Programme::segmentName() const noexcept
{
    return kNames[kind];
}

void Programme::startSegment() noexcept
{
    // nextInt returns 0 to kindCount-1, so kind always indexes kNames, whose order must match the
    // enum.
    kind = (Kind) random.nextInt (kindCount);
    remaining = (juce::int64) ((4.0 + 36.0 * random.nextDouble()) * sampleRate);
    position = 0;
    gain = std::pow (10.0f, (-50.0f + 56.0f * random.nextFloat()) / 20.0f); // -50 to +6 dBFS
    // The tone runs from 30 Hz up to 30·2^9 = 15360 Hz, spread evenly in octaves; a draw of 0.5
    // gives about 679 Hz.
    frequencyHz = 30.0 * std::pow (2.0, 9.0 * random.nextDouble());
    // This per-sample factor, raised to the power of the segment length, gives 1000; only the
    // sweep kind applies it.
    sweepRate = std::pow (20000.0 / 20.0, 1.0 / (double) remaining); // 20 Hz to 20 kHz over the segment
    if (kind == sweep)
        frequencyHz = 20.0;
}

// Paul Kellet's economy pink filter.
float Programme::pink() noexcept
{
    const float w = white();
    auto& b = pinkState;
    b[0] = 0.99886f * b[0] + w * 0.0555179f;
    b[1] = 0.99332f * b[1] + w * 0.0750759f;
    b[2] = 0.96900f * b[2] + w * 0.1538520f;
    b[3] = 0.86650f * b[3] + w * 0.3104856f;
    b[4] = 0.55000f * b[4] + w * 0.5329522f;
    b[5] = -0.7616f * b[5] - w * 0.0168980f;
    const float y = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362f;
    // b[6] is updated after y is summed, so this term enters the output one sample late.
    b[6] = w * 0.115926f;
    return 0.11f * y;
}

void Programme::sample (float& l, float& r) noexcept
{
    const double t = (double) position / sampleRate;
    const float tone = (float) std::sin (phase);
    phase = std::fmod (phase + kTwoPi * frequencyHz / sampleRate, kTwoPi);

    switch (kind)
    {
        case silence: l = r = 0.0f; break;
        case pinkNoise: l = pink(); r = 0.7f * l + 0.3f * pink(); break;
        case sweep:
            l = r = tone;
            frequencyHz *= sweepRate;
            break;
        case speech:
        {
            // Syllables at about 4 Hz in phrases of 3 s with 1 s pauses.
            const bool inPhrase = std::fmod (t, 4.0) < 3.0;
            // sin² at 2 Hz peaks twice per cycle, giving four bursts a second.
            const float envelope = inPhrase ? (float) std::pow (std::sin (kTwoPi * 2.0 * t), 2.0) : 0.0f;
            l = r = envelope * (0.6f * pink() + 0.4f * tone);
            break;
        }
        case drumsAndTones:
        {
            const double beat = std::fmod (t, 0.5);
            const float hit = (float) std::exp (-beat * 30.0) * white();
            const float kick = (float) (std::exp (-beat * 12.0) * std::sin (kTwoPi * 55.0 * beat));
            l = 0.4f * tone + 0.5f * hit + 0.6f * kick;
            r = 0.4f * (float) std::sin (phase * 1.5) + 0.5f * hit + 0.6f * kick;
            break;
        }
        case clippedSquare: l = r = tone >= 0.0f ? 1.0f : -1.0f; break;
        case hotNoise: l = 2.0f * white(); r = 2.0f * white(); break;
        case dcAndBass: l = r = 0.5f + 0.4f * (float) std::sin (kTwoPi * 40.0 * t); break;
        case oneSided: l = pink(); r = 0.0f; break;
        case antiPhase: l = pink(); r = -l; break;
        // One full-scale click every quarter second, counted from the start of the segment.
        case clicks: l = r = (position % (juce::int64) (0.25 * sampleRate)) == 0 ? 1.0f : 0.0f; break;
        case kindCount: break;
    }
    l *= gain;
    r *= gain;
}

void Programme::render (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // The count is tested before it drops, so once it reaches zero a new segment is chosen
        // before the next sample is drawn.
        if (remaining-- <= 0)
            startSegment();
        sample (left[i], right[i]);
        ++position;
    }
}
} // namespace tavrin::soak
