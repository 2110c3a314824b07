/*
 * Holds the fixed list of control settings that regression renders go through, one entry per
 * segment, and the helper that writes one entry into the model's parameter block. A render takes
 * each segment's entry and calls applyControls before running that segment's steps. The order of
 * the entries therefore decides which settings each part of the output is rendered under.
 */
#pragma once

#include "model/Q7s_DSP_P.h"

#include <array>

namespace tavrin::test
{
// Control settings (model units: linear gains, factors) that regression renders step through,
// one per segment, so that every part of the chain runs under several settings.
struct Controls
{
    // The fields are initialised in this order in every kControlSchedule row, so a new field must
    // be added at the same place in each row.
    double targetGain, drive, density, detail, lows, highs, gateThreshold, master, ceiling, codec;
};

constexpr int kControlSegments = 8;

constexpr std::array<Controls, kControlSegments> kControlSchedule {{
    { 0.158489, 17.782794, 0.55, 0.33, 1.0, 1.0, 0.001778, 1.0, 0.891251, 0.0 },
    { 0.316228, 31.622777, 1.05, 1.0, 1.995262, 0.501187, 0.031623, 1.0, 0.891251, 1.0 },
    { 0.056234, 1.0, 0.05, 0.0, 0.501187, 1.995262, 0.001, 0.1, 0.707946, 2.0 },
    { 0.316228, 56.234133, 0.8, 0.5, 1.0, 1.258925, 1.0, 1.0, 1.0, 3.0 },
    { 0.1, 5.623413, 0.3, 0.1, 1.122018, 0.891251, 0.01, 0.501187, 0.794328, 1.0 },
    { 0.177828, 17.782794, 0.55, 0.33, 1.0, 1.0, 0.001778, 1.0, 0.891251, 0.0 },
    { 0.251189, 10.0, 0.8, 0.75, 0.707946, 1.412538, 0.003162, 1.0, 0.944061, 2.0 },
    { 0.125893, 25.118864, 0.3, 0.2, 1.0, 1.0, 0.001778, 0.891251, 0.891251, 1.0 },
}};

// Writes each of the ten fields into its own parameter through store. Nothing is checked or
// clamped here.
inline void applyControls (Q7s_DSP_P& p, const Controls& c)
{
    p.targetLoudnessGain.store (c.targetGain);
    p.driveGain.store (c.drive);
    p.densityFactor.store (c.density);
    p.detailFactor.store (c.detail);
    p.lowsGain.store (c.lows);
    p.highsGain.store (c.highs);
    p.gateThresholdGain.store (c.gateThreshold);
    p.masterGain.store (c.master);
    p.ceilingGain.store (c.ceiling);
    p.codecChoice.store (c.codec);
}
} // namespace tavrin::test
