#pragma once

#include "../../dsp/Df2Section.h"
#include "../../dsp/Stereo.h"

namespace tavrin
{
// The two steep codec band-limits, run in parallel on every sample:
//   narrow: flat to 15 kHz, at least 85 dB down above about 16.2 kHz
//   wide:   flat to about 18.3 kHz, at least 85 dB down above about 19.5 kHz
struct CodecLowPass
{
    struct Outputs
    {
        Stereo narrow {};
        Stereo wide {};
    };

    // Lane: double steps the channels one after the other, LanePair both at once (same bits).
    template <class Lane = double>
    Outputs process (const Stereo& x) noexcept;

    static const std::array<Df2Coefficients, 5>& narrowSections() noexcept;
    static const std::array<Df2Coefficients, 5>& wideSections() noexcept;

    Df2Cascade<5> narrow;
    Df2Cascade<5> wide;
};
} // namespace tavrin
