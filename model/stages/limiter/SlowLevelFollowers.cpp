#include "SlowLevelFollowers.h"

#include "../../dsp/LanePair.h"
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

const std::array<double, kSlowLevelFollowers>& SlowLevelFollowers::process (const std::array<double, kBands>& bandPeaks) noexcept
{
    for (std::size_t k = 0; k < kSlowLevelFollowers; ++k)
    {
        const FollowerSource& src = kSources[k];
        const double level = src.othersInstead ? loudestOther (bandPeaks, src.band) : bandPeaks[src.band];
        const double sig = kInputGain * src.gain * level;
        const double y = followers[k].process (kRates, maxOf (kLevelFloor, std::abs (sig)));
        outputs[k] = clampTo (sig, -kOutputRange * y, kOutputRange * y);
    }
    return outputs;
}

const std::array<double, kSlowLevelFollowers>& SlowLevelFollowers::processPacked (const std::array<double, kBands>& p) noexcept
{
    const auto pair = [] (double a, double b) { return LanePair::load (Stereo { a, b }.data()); };
    const auto larger = LanePair::largerOrReplacingNaN;

    // The loudest other band of bands 1, 2 and of bands 3, 4, taken in band order as above.
    const LanePair others01 = larger (larger (pair (p[1], p[0]), pair (p[2], p[2])), pair (p[3], p[3]));
    const LanePair others23 = larger (larger (pair (p[0], p[0]), pair (p[1], p[1])), pair (p[3], p[2]));
    const std::array<LanePair, kSlowLevelFollowers / 2> levels {
        pair (p[0], others01.first()), pair (p[1], others01.second()), pair (p[2], others23.first()), pair (p[3], others23.second())
    };

    const LanePair zero = LanePair::broadcast (0.0);
    for (std::size_t j = 0; j < kSlowLevelFollowers / 2; ++j)
    {
        const std::size_t k = 2 * j;
        const LanePair sig = pair (kInputGain * kSources[k].gain, kInputGain * kSources[k + 1].gain) * levels[j];
        const LanePair x = larger (LanePair::broadcast (kLevelFloor), LanePair::abs (sig));

        // The attack/release step of both followers.
        LanePair y = pair (followers[k].y, followers[k + 1].y);
        const LanePair d = x - y;
        y = y + (kRates.riseRate * LanePair::whereGreater (d, zero, d, zero) + kRates.fallRate * LanePair::whereLess (d, zero, d, zero));
        followers[k].y = y.first();
        followers[k + 1].y = y.second();

        const LanePair hi = kOutputRange * y, lo = -kOutputRange * y;
        LanePair::whereGreater (sig, hi, hi, LanePair::whereLess (sig, lo, lo, sig)).store (&outputs[k]);
    }
    return outputs;
}

void SlowLevelFollowers::reset() noexcept
{
    for (auto& f : followers)
        f.reset();
    outputs = {};
}
} // namespace tavrin
