#pragma once

#include <ebur128.h>

#include <vector>

namespace tavrin::render
{
// Loudness figures of a whole programme. Non-finite values mean "not measurable" (silence, or a
// programme shorter than the measurement window).
struct LoudnessStats
{
    double integratedLufs = 0.0;
    double loudnessRangeLu = 0.0;
    double truePeakDbtp = 0.0;
    double samplePeakDbfs = 0.0;
};

// BS.1770 / EBU R128 measurement with libebur128: integrated loudness, loudness range, true and
// sample peak, plus the current momentary and short-term loudness. Uses the histogram mode, so its
// memory does not grow with the programme's length.
class LoudnessAnalyser
{
public:
    LoudnessAnalyser (int numChannels, double sampleRate);
    ~LoudnessAnalyser();
    LoudnessAnalyser (const LoudnessAnalyser&) = delete;
    LoudnessAnalyser& operator= (const LoudnessAnalyser&) = delete;

    void add (const float* const* channels, int numFrames);

    LoudnessStats getStats() const;
    double getMomentaryLufs() const;
    double getShortTermLufs() const;

private:
    ebur128_state* state = nullptr;
    int numChannels;
    std::vector<float> interleaved;
};
} // namespace tavrin::render
