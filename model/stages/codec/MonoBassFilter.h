#pragma once

#include "../../dsp/Df2Section.h"
#include "../../dsp/LaneSections.h"
#include "../../dsp/OnePole.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// Mono bass: a 25 Hz third-order high-pass per channel, then the side signal high-passed at
// 100 Hz, so everything below 100 Hz comes out in both channels alike. Off, the pair passes
// untouched; the filters run either way so their states stay current.
struct MonoBassFilter
{
    // Lane: double steps the channels one after the other, LanePair both at once (same bits).
    template <class Lane = double>
    Stereo process (const Stereo& x, bool monoBassOn) noexcept;

    Df2Cascade<1> infrasonicSection;              // 25 Hz, second-order part
    OnePoleLanes<> infrasonicFirstOrder;          // 25 Hz, first-order part
    Df2State sideHighPass;                        // 100 Hz on the side signal
};
} // namespace tavrin
