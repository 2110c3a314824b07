#pragma once

#include "../ModelIO.h"
#include "FrameRing.h"
#include "LongTermDisplay.h"
#include "LongTermLevel.h"
#include "RelativeGate.h"

#include <array>

namespace tavrin
{
// The three loudness readouts derived from the meter: the momentary and short-term pairs
// (rounded to 0.1 LU, published every other step) and the long-term display value.
class LoudnessReadouts
{
public:
    // Frame length, hop and mean length of the long-term level, in steps.
    using LongTerm = LongTermLevel<409600, 102400, 409650>;

    // A meter value held from the step that writes it shows in the first slot of the published
    // frames by the end of the fourth step after that one, whatever the phase of the two-step
    // counter: a frame holds the values written two and three steps before its tick.
    static constexpr int kPublishLagSteps = 4;

    // Clears rings, gate, long-term chain and readouts; the slow ramp keeps running.
    void initialize() noexcept;

    // momentaryLufs, shortTermLufs: this step's meter outputs; counters: before this step's advance.
    void update (double momentaryLufs, double shortTermLufs, double smoothedTargetGain,
                 const RateCounters& counters) noexcept;

    // Published readouts, plain values: copy them out between steps.
    std::array<double, 2> momentaryFrame {};
    std::array<double, 2> shortTermFrame {};
    double longTermReadout = 0.0;

    FrameRing<4, 2, 2> momentaryRing;
    FrameRing<4, 2, 2> shortTermRing;
    RelativeGate gate;
    LongTerm longTerm;
    LongTermDisplay display;
};
} // namespace tavrin
