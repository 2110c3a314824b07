#include "SlowLevelFollowers.h"

#include "../../dsp/Lanes.h"
#include "../../dsp/NanSafe.h"

#include <cmath>

namespace tavrin
{
namespace
{
constexpr double kInputGain = 1.45;
constexpr double kLevelFloor = 0.00316;
constexpr double kOutputRange = 1.0125;
constexpr AttackReleaseRates kRates { clampTo (0.0001, 0.0, 1.0), clampTo (0.0001, 0.0, 1.0) };

// Follower k: a band's own peak (odd k) or the loudest other band (even k), and its gain.
struct FollowerSource
{
    std::size_t band;
    bool othersInstead;
    double gain;
};

constexpr std::array<FollowerSource, kSlowLevelFollowers> kSources {{
    { 0, false, 1.0 },
    { 0, true, 1.1220184543019633 },
    { 1, false, 1.0 },
    { 1, true, 0.6683439175686146 },
    { 2, false, 1.0 },
    { 2, true, 0.7943282347242815 },
    { 3, false, 1.0 },
    { 3, true, 1.0 },
}};

// The level of each follower: a band's own peak, or the loudest of the other three bands, taken
// in band order (NaN-safe), computed for the four bands at once.
[[gnu::always_inline]] inline std::array<double, kSlowLevelFollowers> followerLevels (const std::array<double, kBands>& p) noexcept
{
    using V = Lanes<kBands>;
    const V first = V::of ({ p[1], p[0], p[0], p[0] });
    const V second = V::of ({ p[2], p[2], p[1], p[1] });
    const V third = V::of ({ p[3], p[3], p[3], p[2] });
    const V others = maxOf (maxOf (first, second), third);
    std::array<double, kSlowLevelFollowers> levels {};
    for (std::size_t k = 0; k < kSlowLevelFollowers; ++k)
        levels[k] = kSources[k].othersInstead ? others[kSources[k].band] : p[kSources[k].band];
    return levels;
}

// The input gain of each follower.
constexpr std::array<double, kSlowLevelFollowers> kGains = [] {
    std::array<double, kSlowLevelFollowers> g {};
    for (std::size_t k = 0; k < kSlowLevelFollowers; ++k)
        g[k] = kInputGain * kSources[k].gain;
    return g;
}();
} // namespace

template <class Lane>
const std::array<double, kSlowLevelFollowers>& SlowLevelFollowers::process (const std::array<double, kBands>& bandPeaks) noexcept
{
    using Ops = LaneOps<Lane>;
    const std::array<double, kSlowLevelFollowers> levels = followerLevels (bandPeaks);
    for (std::size_t k = 0; k < kSlowLevelFollowers; k += Ops::kWidth)
    {
        const Lane sig = Ops::load (&kGains[k]) * Ops::load (&levels[k]);
        const Lane x = Ops::larger (Ops::broadcast (kLevelFloor), Ops::abs (sig));
        const Lane y = attackReleaseStep (kRates, Ops::load (&followers[k]), x);
        Ops::store (y, &followers[k]);

        const Lane hi = kOutputRange * y, lo = -kOutputRange * y;
        Ops::store (Ops::whereGreater (sig, hi, hi, Ops::whereLess (sig, lo, lo, sig)), &outputs[k]);
    }
    return outputs;
}

template const std::array<double, kSlowLevelFollowers>& SlowLevelFollowers::process<double> (const std::array<double, kBands>&) noexcept;
template const std::array<double, kSlowLevelFollowers>& SlowLevelFollowers::process<LanePair> (const std::array<double, kBands>&) noexcept;

void SlowLevelFollowers::reset() noexcept
{
    followers = {};
    outputs = {};
}
} // namespace tavrin
