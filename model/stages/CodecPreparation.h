#pragma once

#include "codec/BassBalanceControl.h"
#include "codec/CodecEqualiser.h"
#include "codec/CodecLowPass.h"
#include "codec/HfSmoothingFilter.h"
#include "codec/MonoBassFilter.h"

#include "../dsp/Stereo.h"

namespace tavrin
{
// Codec preparation: mono bass, codec low-pass, HF smoothing, bass balance, codec equaliser
// and the output gain, chosen by the codec choice (0 off, 1 AAC/MP3 128 kbit/s, 2 HE-AAC,
// 3 MP3 128 kbit/s). Every block runs on every sample; the choice switches outputs only.
struct CodecPreparation
{
    struct Inputs
    {
        Stereo audio {};
        double codecChoice = 0.0;
        double noise = 0.0;          // a uniform noise value in [-1, 1]
        double hfLevelHold = 0.0;    // held emphasis level of the previous step
    };

    void initialize() noexcept;

    // The numeric policy's lane type steps the channels (LanePair: both at once, same bits).
    template <class Numerics = ExactNumerics>
    Stereo process (const Inputs& in) noexcept;

    // The codec choice limited to 0..3 and truncated (NaN counts as 0).
    static int codecIndex (double codecChoice) noexcept;

    MonoBassFilter monoBass;
    CodecLowPass codecLowPass;
    HfSmoothingFilter hfSmoothing;
    BassBalanceControl bassBalance;
    CodecEqualiser codecEq;
};
} // namespace tavrin
