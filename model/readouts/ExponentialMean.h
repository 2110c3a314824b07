#pragma once

namespace tavrin
{
// Exponentially weighted mean with a forgetting factor lambda:
//   m <- (1 - 1/W) * m + (1/W) * x,   W <- lambda * W + 1   (W starts at 1, m at 0)
// A new factor requested while running takes effect at the next step.
class ExponentialMean
{
public:
    // The next step sets the mean up afresh.
    void reset() noexcept
    {
        initialised = false;
        lastRequestedFactor = 0.0;
    }

    double process (double requestedFactor, double x) noexcept
    {
        if (requestedFactor != lastRequestedFactor)
        {
            lastRequestedFactor = requestedFactor;
            if (initialised)
                factorChanged = true;
        }
        if (! initialised)
        {
            initialised = true;
            factorChanged = false;
            factor = requestedFactor;
            weightSum = 1.0;
            mean = 0.0;
        }
        else if (factorChanged)
        {
            factorChanged = false;
            factor = lastRequestedFactor;
        }

        const double w = 1.0 / weightSum;
        mean = (1.0 - w) * mean + w * x;
        weightSum = factor * weightSum + 1.0;
        return mean;
    }

private:
    bool initialised = false;
    bool factorChanged = false;
    double factor = 0.0;
    double weightSum = 1.0;
    double mean = 0.0;
    double lastRequestedFactor = 0.0;
};
} // namespace tavrin
