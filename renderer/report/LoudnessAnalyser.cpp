/*
 * Measures loudness and peaks of planar float audio through a libebur128 state. The constructor
 * creates the state for a fixed channel count and rate, `add()` interleaves each block into a
 * scratch buffer and feeds it to the state, and the getters query the state. If the state cannot
 * be created, or adding frames fails, a RenderError is thrown. Failed queries give NaN, or the
 * channel is skipped in the peak figures.
 */
#include "report/LoudnessAnalyser.h"

#include "RenderError.h"

#include <ebur128.h>

#include <cmath>
#include <limits>

namespace tavrin::render
{
namespace
{
// Chunk size for interleaving, so the scratch buffer holds at most 4096 frames of every channel
// whatever block size `add()` receives.
constexpr int kInterleaveFrames = 4096;

double toDb (double linear)
{
    // Silence has a peak of zero and maps to minus infinity instead of taking log10 of zero; for
    // example 0.5 gives about -6.02 dB.
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -std::numeric_limits<double>::infinity();
}

// Calls a libebur128 getter; NaN when it fails.
template <typename Getter>
double measure (Getter&& getter)
{
    double value = 0.0;
    return getter (&value) == EBUR128_SUCCESS ? value : std::numeric_limits<double>::quiet_NaN();
}
} // namespace

LoudnessAnalyser::LoudnessAnalyser (int channels, double sampleRate)
    : numChannels (channels), interleaved ((size_t) (kInterleaveFrames * channels))
{
    // libebur128 takes an integer rate, so the rate is rounded to whole hertz; 44100.4 becomes
    // 44100.
    state = ebur128_init ((unsigned int) channels, (unsigned long) std::lround (sampleRate),
                          EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM);
    if (state == nullptr)
        throw RenderError { "cannot measure loudness at " + juce::String (sampleRate) + " Hz" };
}

LoudnessAnalyser::~LoudnessAnalyser()
{
    ebur128_destroy (&state);
}

void LoudnessAnalyser::add (const float* const* channels, int numFrames)
{
    for (int start = 0; start < numFrames; start += kInterleaveFrames)
    {
        // For example, 10000 frames are sent as chunks of 4096, 4096 and 1808.
        const int n = std::min (kInterleaveFrames, numFrames - start);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                interleaved[(size_t) (i * numChannels + ch)] = channels[ch][start + i];
        if (ebur128_add_frames_float (state, interleaved.data(), (size_t) n) != EBUR128_SUCCESS)
            throw RenderError { "loudness measurement failed" };
    }
}

LoudnessStats LoudnessAnalyser::getStats() const
{
    LoudnessStats s;
    s.integratedLufs = measure ([this] (double* v) { return ebur128_loudness_global (state, v); });
    s.loudnessRangeLu = measure ([this] (double* v) { return ebur128_loudness_range (state, v); });

    double value = 0.0, truePeak = 0.0, samplePeak = 0.0;
    // Peaks are the maximum over channels. A channel whose query fails adds nothing, and because
    // both start at 0.0, all-silent or all-failed channels give minus infinity.
    for (unsigned int ch = 0; ch < (unsigned int) numChannels; ++ch)
    {
        if (ebur128_true_peak (state, ch, &value) == EBUR128_SUCCESS)
            truePeak = std::max (truePeak, value);
        if (ebur128_sample_peak (state, ch, &value) == EBUR128_SUCCESS)
            samplePeak = std::max (samplePeak, value);
    }
    s.truePeakDbtp = toDb (truePeak);
    s.samplePeakDbfs = toDb (samplePeak);
    return s;
}

double LoudnessAnalyser::getMomentaryLufs() const
{
    return measure ([this] (double* v) { return ebur128_loudness_momentary (state, v); });
}

double LoudnessAnalyser::getShortTermLufs() const
{
    return measure ([this] (double* v) { return ebur128_loudness_shortterm (state, v); });
}
} // namespace tavrin::render
