#pragma once

#include "FrameRing.h"
#include "LongMean.h"

#include <cmath>

namespace tavrin
{
// Long-term level: a ring of the gated momentary level, read every Hop steps as a frame of the
// last FrameLength values, and the RMS over the last MeanLength values fed from those frames.
template <int FrameLength, int Hop, int MeanLength>
class LongTermLevel
{
public:
    using Ring = FrameRing<2 * FrameLength, FrameLength, Hop>;

    // Restarts from zeros; longRms keeps its value until the next frame.
    void initialize() noexcept
    {
        levelRing.reset();
        longMean.reset();
    }

    // tick: this step's place in the frame period (0 ... Hop - 1); a frame is taken on 0.
    void step (double heldLevel, int tick) noexcept
    {
        levelRing.push (heldLevel);
        if (tick != 0)
        {
            longMean.advance (levelRing, Hop - tick + 1);
            return;
        }
        const double mean = longMean.finishFrame (levelRing);
        levelRing.take();
        longRms = std::sqrt (mean);
    }

    double longRms = 0.0;

private:
    Ring levelRing;
    LongMean<FrameLength, Hop, MeanLength> longMean;
};
} // namespace tavrin
