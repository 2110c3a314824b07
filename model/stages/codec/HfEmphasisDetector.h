#pragma once

#include "../../dsp/AllPassPeakEstimator.h"
#include "../../dsp/AttackReleaseFollower.h"
#include "../../dsp/Df2Section.h"
#include "../../dsp/LaneSections.h"
#include "../../dsp/OnePole.h"
#include "../../dsp/Stereo.h"
#include "../../dsp/Tdf2Section.h"

namespace tavrin
{
constexpr std::size_t kHfPeakStages = 7;

// Measures how strongly the top octaves stand out: the signal above 350 Hz, normalised by its
// own slow envelope, is weighted towards 10-22 kHz, band-limited to 14.5 kHz, and its
// inter-sample peaks drive one fast-attack follower per channel. The followers sit at 1 or more
// and rise with the emphasis.
struct HfEmphasisDetector
{
    // x: the pair at -12 dB; noise: a uniform noise value in [-1, 1].
    // Lane: double steps the channels one after the other, LanePair both at once (same bits).
    template <class Lane = double>
    Stereo process (const Stereo& x, double noise) noexcept;

    // Level envelopes, followers and all-pass states back to 0.
    void reset() noexcept;

    Df2Cascade<1> highPass350Hz;
    Tdf2Cascade<3> lowPass20Hz;             // the model's fixed 20 Hz elliptic low-pass
    AttackReleaseFollower normaliser;       // slow envelope shared by both channels
    Df2Cascade<2> bandPass;                 // about 15 to 22 kHz
    OnePoleLanes<> highPass10kHz;
    Df2Cascade<5> lowPass14kHz;
    AllPassPeakEstimator<kHfPeakStages> peak;
    Stereo followers {};

    static const std::array<Tdf2Coefficients, 3>& lowPass20HzSections() noexcept;
};
} // namespace tavrin
