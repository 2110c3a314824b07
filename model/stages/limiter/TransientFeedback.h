#pragma once

#include "../../dsp/Df2Section.h"
#include "../../dsp/LaneSections.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// Watches the limiter's level for sudden jumps: the level's content above 7.5 kHz against its
// own 3.5 Hz average fires an indicator; a follower F jumps to 1 on it and decays by 2.5 % per
// sample. While F stays above 0.84 the feedback term is the limiter's last M, so the level
// accumulates over the jump. Prepared after the output for the next step.
struct TransientFeedback
{
    // levelInput: the limiter's in = Ld + Fb; maximum: its M. Returns Fb per channel. Lane = double
    // steps the channels one at a time, LanePair both at once (same bits).
    template <class Lane = double>
    Stereo process (const Stereo& levelInput, const Stereo& maximum) noexcept;

    // Followers back to 0.
    void reset() noexcept { follower = {}; }

    Stereo follower {};   // F
    Df2Cascade<5> highPass7500Hz;
    OnePoleLanes<> average3_5Hz;
};
} // namespace tavrin
