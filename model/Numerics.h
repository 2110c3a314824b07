#pragma once

#include "dsp/LaneMath.h"
#include "dsp/LanePair.h"
#include "dsp/SlidingBellWindow.h"
#include "dsp/SmoothingWindows.h"
#include "dsp/WindowedHistory.h"

#include <cmath>
#include <cstddef>

namespace tavrin
{
// The model's stages that have a faster form take one of these numeric policies.
//
// ExactNumerics is the reference: the operation order the model was written with, compiled
// with -ffp-contract=off, guarded bit for bit by the checksum tests. FastNumerics computes the
// same equations in fewer operations or branches (recursive window sums, log and exp in place of
// log10 and pow, packed lanes); its results stay within a small, tested distance of the reference.
// Neither chooses code by CPU (the maths library's own log10, exp and pow may).

// The limiter's bell-shaped window over the last N values, as N multiply-adds.
template <std::size_t N>
class TabulatedBellWindow
{
public:
    double process (double x) noexcept { return history.process (kWindow, x); }
    void clear() noexcept { history.clear(); }

private:
    static constexpr std::array<double, N> kWindow = smoothing_windows::blackmanHarrisUnitSum<N>();
    WindowedHistory<N> history;
};

struct ExactNumerics
{
    static double log10 (double x) noexcept { return std::log10 (x); }
    static double exp10 (double x) noexcept { return std::pow (10.0, x); }

    // The limiter's bell-shaped window over the policy's Lane (below).
    template <std::size_t N>
    using BellWindow = TabulatedBellWindow<N>;

    static constexpr bool kSkipsPassThroughSections = false;

    // Primitives that repeat per channel or follower, and the band stages (four bands by two
    // channels), run one lane at a time.
    using Lane = double;
    static constexpr std::size_t kBandLaneWidth = 1;
};

struct FastNumerics
{
    static constexpr double kLog10OfE = 0.43429448190325182765;
    static constexpr double kLn10 = 2.30258509299404568402;

    // Logarithm and exponential of their own, the same bits on every CPU.
    static double log10 (double x) noexcept { return laneLog (x) * kLog10OfE; }
    static LanePair log10 (LanePair x) noexcept { return kLog10OfE * laneLog (x); }
    // Any other lane type with a laneLog of its own (Lanes, dsp/LanesLog.h).
    template <class V>
    static V log10 (const V& x) noexcept { return kLog10OfE * laneLog (x); }
    static double exp10 (double x) noexcept { return laneExp (x * kLn10); }
    static LanePair exp10 (LanePair x) noexcept { return laneExp (x * LanePair::broadcast (kLn10)); }

    // The limiter's bell-shaped window over the policy's Lane (below): both channels at once.
    template <std::size_t N>
    using BellWindow = SlidingBellWindow<N, LanePair>;

    // Pass-through sections at the end of a cascade (y = x for finite input) are left out.
    static constexpr bool kSkipsPassThroughSections = true;
    // Peak estimators, the limiter's slow followers and the drive feedback run two lanes at once,
    // the band stages all eight, choosing values by compare masks instead of branches (same
    // results as one lane at a time).
    using Lane = LanePair;
    static constexpr std::size_t kBandLaneWidth = 8;
};
} // namespace tavrin
