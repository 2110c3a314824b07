#include "model/readouts/LoudnessReadouts.h"
#include "model/readouts/RoundToTenth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace tavrin;

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();

// Readouts driven by given meter values, with counters advanced as the root step does.
struct ReadoutRig
{
    ReadoutRig() { readouts->initialize(); }

    void step (double momentary, double shortTerm, double targetGain = 0.316228)
    {
        readouts->update (momentary, shortTerm, targetGain, counters);
        counters.advance();
    }

    void steps (long count, double momentary, double shortTerm)
    {
        for (long i = 0; i < count; ++i)
            step (momentary, shortTerm);
    }

    std::unique_ptr<LoudnessReadouts> readouts = std::make_unique<LoudnessReadouts>();
    RateCounters counters;
};
} // namespace

TEST (LoudnessReadouts, RoundsHalfAwayFromZeroAtOneDecimal)
{
    struct Case
    {
        double x, expected;
    };
    const Case cases[] = {
        { 1.25, 1.3 },  { -1.25, -1.3 }, { 1.2499999, 1.2 }, { -0.05, -0.1 },  { 0.049999, 0.0 },
        { -16.04, -16.0 }, { -23.45, -23.5 }, { 0.0, 0.0 }, { -kInf, -kInf }, { kInf, kInf },
    };
    for (const Case c : cases)
        EXPECT_DOUBLE_EQ (roundToTenth (c.x), c.expected) << c.x;
    EXPECT_TRUE (std::isnan (roundToTenth (std::nan (""))));

    EXPECT_DOUBLE_EQ (roundDecibelsToTenth (0.0001), -80.0);
    EXPECT_DOUBLE_EQ (roundDecibelsToTenth (1.0), 0.0);
    EXPECT_DOUBLE_EQ (roundDecibelsToTenth (std::pow (10.0, -16.04 / 20.0)), -16.0);
}

// Numbering the values written since initialisation 0, 1, 2, ..., the frame taken at the m-th tick
// holds values 2m - 4 and 2m - 3 (0 for negative numbers), whatever the phase of the counter.
TEST (LoudnessReadouts, FramePairsHoldTheValuesWrittenTwoAndThreeStepsBeforeEachTick)
{
    for (const int firstTick2 : { 0, 1 })
    {
        ReadoutRig rig;
        rig.counters.tick2 = firstTick2;
        int ticks = 0;
        for (int n = 0; n < 12; ++n)
        {
            const bool tick = rig.counters.tick2 == 0;
            rig.step (-10.0 - n, -20.0 - n);
            if (! tick)
                continue;
            ++ticks;
            const int first = 2 * ticks - 4;
            const double expectedM0 = first < 0 ? 0.0 : roundToTenth (-10.0 - first);
            const double expectedM1 = first + 1 < 0 ? 0.0 : roundToTenth (-10.0 - (first + 1));
            const double expectedS0 = first < 0 ? 0.0 : roundToTenth (-20.0 - first);
            EXPECT_EQ (rig.readouts->momentaryFrame[0], expectedM0) << "phase " << firstTick2 << " tick " << ticks;
            EXPECT_EQ (rig.readouts->momentaryFrame[1], expectedM1) << "phase " << firstTick2 << " tick " << ticks;
            EXPECT_EQ (rig.readouts->shortTermFrame[0], expectedS0) << "phase " << firstTick2 << " tick " << ticks;
        }
    }
}

// A new held value reaches the first published slot within kPublishLagSteps steps after the one
// that wrote it (readers such as the renderer's meter log rely on it), and not always sooner.
TEST (LoudnessReadouts, HeldValueIsPublishedWithinThePublishLag)
{
    int latest = 0;
    for (const int firstTick2 : { 0, 1 })
        for (const int written : { 8, 9 })
        {
            ReadoutRig rig;
            rig.counters.tick2 = firstTick2;
            rig.steps (written, -30.0, -30.0);
            int shownAfter = -1;
            for (int n = 0; n <= LoudnessReadouts::kPublishLagSteps; ++n)
            {
                rig.step (-10.0, -10.0);
                if (shownAfter < 0 && rig.readouts->momentaryFrame[0] == -10.0)
                    shownAfter = n;
            }
            EXPECT_GE (shownAfter, 0) << "phase " << firstTick2 << ", written at step " << written;
            EXPECT_EQ (rig.readouts->shortTermFrame[0], -10.0);
            latest = std::max (latest, shownAfter);
        }
    EXPECT_EQ (latest, LoudnessReadouts::kPublishLagSteps);
}

TEST (LoudnessReadouts, BeforeAnyLoudnessFramesGoFromZeroToMinusInfinityAndLongTermShowsMinus80)
{
    ReadoutRig rig;
    rig.step (-kInf, -kInf);   // first tick: the initial zeros
    EXPECT_EQ (rig.readouts->momentaryFrame[0], 0.0);
    EXPECT_EQ (rig.readouts->shortTermFrame[1], 0.0);
    EXPECT_DOUBLE_EQ (rig.readouts->longTermReadout, -80.0);

    rig.steps (2, -kInf, -kInf);   // second tick
    EXPECT_EQ (rig.readouts->momentaryFrame[0], -kInf);
    EXPECT_EQ (rig.readouts->shortTermFrame[1], -kInf);

    rig.steps (200000, -kInf, -kInf);
    EXPECT_EQ (rig.readouts->gate.gatedLevel, 0.0);
    EXPECT_EQ (rig.readouts->gate.heldLevel, 0.0);
    EXPECT_DOUBLE_EQ (rig.readouts->longTermReadout, -80.0);
}

TEST (LoudnessReadouts, AbsoluteGateFreezesTheLevelAtOrBelowMinus70)
{
    ReadoutRig rig;
    rig.steps (10, -16.0, -16.0);
    const double level = std::pow (10.0, -0.8);
    EXPECT_DOUBLE_EQ (rig.readouts->gate.gatedLevel, level);
    EXPECT_DOUBLE_EQ (rig.readouts->gate.heldLevel, level);

    for (const double lufs : { -70.0, -75.0, -kInf })
    {
        rig.steps (100000, lufs, lufs);
        EXPECT_EQ (rig.readouts->gate.gatedLevel, level) << lufs;
    }
    rig.step (-69.9, -69.9);
    EXPECT_EQ (rig.readouts->gate.gatedLevel, std::pow (10.0, 0.05 * -69.9));
}

TEST (LoudnessReadouts, RelativeGateHoldsTheLevelWhileMoreThan10DbBelowTheDecayingPeak)
{
    ReadoutRig rig;
    rig.steps (1000, -16.0, -16.0);
    const double loud = std::pow (10.0, -0.8);

    rig.steps (1000, -20.0, -20.0);   // within 10 dB: counts at once
    EXPECT_DOUBLE_EQ (rig.readouts->gate.heldLevel, std::pow (10.0, -1.0));

    rig.steps (1000, -16.0, -16.0);
    rig.steps (1, -30.0, -30.0);   // 14 dB down: held ...
    EXPECT_DOUBLE_EQ (rig.readouts->gate.heldLevel, loud);
    EXPECT_DOUBLE_EQ (rig.readouts->gate.gatedLevel, std::pow (10.0, -1.5));
    rig.steps (4000, -30.0, -30.0);
    EXPECT_DOUBLE_EQ (rig.readouts->gate.heldLevel, loud);
    rig.steps (10000, -30.0, -30.0);   // ... until the peak envelope has decayed below 10 dB above it
    EXPECT_DOUBLE_EQ (rig.readouts->gate.heldLevel, std::pow (10.0, -1.5));
}

TEST (LoudnessReadouts, SteadyProgrammeGivesItsLevelAsLongRmsAndInitialiseRestartsTheChain)
{
    ReadoutRig rig;
    const double level = std::pow (10.0, -0.8);
    rig.steps (4 * 102400 + 1, -16.0, -16.0);
    EXPECT_NEAR (rig.readouts->longTerm.longRms, level, level * 1e-11);
    // The target tracker is still moving after start-up, so the display follows longRms closely.
    EXPECT_DOUBLE_EQ (rig.readouts->longTermReadout, -16.0);

    rig.readouts->initialize();
    EXPECT_EQ (rig.readouts->momentaryFrame[0], 0.0);
    EXPECT_EQ (rig.readouts->gate.heldLevel, 0.0);
    // The long-term chain starts again from zeros: its next frame (the initial zeros) gives 0.
    const int stepsToFrame = (102400 - rig.counters.tick102400) % 102400;
    rig.steps (stepsToFrame + 1, -16.0, -16.0);
    EXPECT_EQ (rig.readouts->longTerm.longRms, 0.0);
}
