#pragma once

#include "../../dsp/Df2Section.h"
#include "../../dsp/OnePole.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// Mono bass: a 25 Hz third-order high-pass per channel, then the side signal high-passed at
// 100 Hz, so everything below 100 Hz comes out in both channels alike. Off, the pair passes
// untouched; the filters run either way so their states stay current.
struct MonoBassFilter
{
    Stereo process (const Stereo& x, bool monoBassOn) noexcept;

    Df2State infrasonicSection[kChannels];        // 25 Hz, second-order part
    OnePoleHighPass infrasonicFirstOrder[kChannels]; // 25 Hz, first-order part
    Df2State sideHighPass;                        // 100 Hz on the side signal
};
} // namespace tavrin
