#include "SlowLevelFollowers.h"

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

double loudestOther (const std::array<double, kBands>& peaks, std::size_t band) noexcept
{
    double m = -kInfinity;
    bool first = true;
    for (std::size_t b = 0; b < kBands; ++b)
    {
        if (b == band)
            continue;
        m = first ? peaks[b] : maxOf (m, peaks[b]);
        first = false;
    }
    return m;
}
} // namespace

template <class Lane>
const std::array<double, kSlowLevelFollowers>& SlowLevelFollowers::process (const std::array<double, kBands>& bandPeaks) noexcept
{
    using Ops = LaneOps<Lane>;
    std::array<double, kSlowLevelFollowers> levels, gains, states;
    for (std::size_t k = 0; k < kSlowLevelFollowers; ++k)
    {
        const FollowerSource& src = kSources[k];
        levels[k] = src.othersInstead ? loudestOther (bandPeaks, src.band) : bandPeaks[src.band];
        gains[k] = kInputGain * src.gain;
        states[k] = followers[k].y;
    }

    const Lane zero = Ops::broadcast (0.0);
    for (std::size_t k = 0; k < kSlowLevelFollowers; k += Ops::kWidth)
    {
        const Lane sig = Ops::load (&gains[k]) * Ops::load (&levels[k]);
        const Lane x = Ops::larger (Ops::broadcast (kLevelFloor), Ops::abs (sig));

        // The attack/release step (AttackReleaseFollower).
        Lane y = Ops::load (&states[k]);
        const Lane d = x - y;
        y = y + (kRates.riseRate * Ops::whereGreater (d, zero, d, zero) + kRates.fallRate * Ops::whereLess (d, zero, d, zero));
        Ops::store (y, &states[k]);

        const Lane hi = kOutputRange * y, lo = -kOutputRange * y;
        Ops::store (Ops::whereGreater (sig, hi, hi, Ops::whereLess (sig, lo, lo, sig)), &outputs[k]);
    }
    for (std::size_t k = 0; k < kSlowLevelFollowers; ++k)
        followers[k].y = states[k];
    return outputs;
}

template const std::array<double, kSlowLevelFollowers>& SlowLevelFollowers::process<double> (const std::array<double, kBands>&) noexcept;
template const std::array<double, kSlowLevelFollowers>& SlowLevelFollowers::process<LanePair> (const std::array<double, kBands>&) noexcept;

void SlowLevelFollowers::reset() noexcept
{
    for (auto& f : followers)
        f.reset();
    outputs = {};
}
} // namespace tavrin
