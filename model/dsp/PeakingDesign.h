#pragma once

#include "Tdf2Section.h"

namespace tavrin
{
// Second-order peaking design (Orfanidis form, bandwidth measured at half the gain in dB).
// gainDb: peak gain; centre and bandwidth as fractions of the Nyquist frequency, each limited
// to at most 1. Returns a0 = 1. A gain of 0 dB (or one that makes the band gain equal to the
// peak gain or to unity) gives the pass-through section; NaN propagates.
BiquadCoefficients Q7s_DSP_designParamEQ_k (double gainDb, double centreOfNyquist, double bandwidthOfNyquist) noexcept;
} // namespace tavrin
