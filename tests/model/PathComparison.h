#pragma once

#include "model/Tavrin7_TV6f.h"
#include "model/RootStep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace tavrin::test
{
// Runs the exact and the fast model side by side on the same input and keeps the largest
// differences: of the output samples, of the unrounded momentary and short-term loudness, of the
// long-term level in dB, and the number of steps whose rounded readouts differ.
class PathComparison
{
public:
    PathComparison()
    {
        exact->initialize();
        fast->initialize();
    }

    void step (double left, double right) noexcept
    {
        rootStep (*exact, left, right);
        rootStep (*fast, left, right);
        ++steps;

        for (std::size_t c = 0; c < 2; ++c)
        {
            const double d = std::abs (fast->out.output[c] - exact->out.output[c]);
            if (! (d <= maxOutputDifference))
            {
                maxOutputDifference = d;
                worstStep = steps - 1;
            }
        }
        const auto& me = exact->outputMeter.meter;
        const auto& mf = fast->outputMeter.meter;
        keepLarger (maxMomentaryDifferenceLu, me.momentaryWindow.lastLoudness, mf.momentaryWindow.lastLoudness);
        keepLarger (maxShortTermDifferenceLu, me.shortTermWindow.lastLoudness, mf.shortTermWindow.lastLoudness);
        keepLarger (maxLongTermDifferenceLu, decibels (exact->outputMeter.readouts.longTerm.longRms),
                    decibels (fast->outputMeter.readouts.longTerm.longRms));

        const auto& re = exact->outputMeter.readouts;
        const auto& rf = fast->outputMeter.readouts;
        if (re.momentaryFrame != rf.momentaryFrame || re.shortTermFrame != rf.shortTermFrame
            || re.longTermReadout != rf.longTermReadout)
            ++readoutMismatches;
    }

    Q7s_DSP_P& exactParameters() noexcept { return exact->P; }
    Q7s_DSP_P& fastParameters() noexcept { return fast->P; }

    // Largest output difference in dBFS (-inf when the outputs are identical).
    double maxOutputDifferenceDb() const noexcept { return decibels (maxOutputDifference); }

    double maxOutputDifference = 0.0;
    int64_t worstStep = -1;
    double maxMomentaryDifferenceLu = 0.0;
    double maxShortTermDifferenceLu = 0.0;
    double maxLongTermDifferenceLu = 0.0;
    int64_t readoutMismatches = 0;
    int64_t steps = 0;

private:
    static double decibels (double amplitude) noexcept { return 20.0 * std::log10 (amplitude); }

    // Equal values (also both -inf) differ by 0; a NaN difference counts as infinite.
    static void keepLarger (double& largest, double a, double b) noexcept
    {
        const double d = a == b ? 0.0 : std::abs (a - b);
        largest = d == d ? std::max (largest, d) : INFINITY;
    }

    std::unique_ptr<Tavrin7_TV6f> exact = std::make_unique<Tavrin7_TV6f>();
    std::unique_ptr<FastTavrin7_TV6f> fast = std::make_unique<FastTavrin7_TV6f>();
};
} // namespace tavrin::test
