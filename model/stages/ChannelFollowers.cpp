#include "BandCompensator.h"

#include "../dsp/NanSafe.h"

#include <cstddef>

namespace tavrin
{
namespace
{
constexpr double kOverLevel = 10.0;        // memory after a channel term above the threshold
constexpr double kUnderLevel = 1e-9;       // memory otherwise

// Followers.
constexpr double kMemoryThreshold = 2.0;
constexpr double kPeakGain = 5.0;
constexpr SplitHoldReleaseRule kPeakRule { 0.1, 0.101, 1.0, 0.00001, 0.0005 };   // 2000-sample release
constexpr double kExcessThreshold = 0.1;
constexpr double kHeldDecayRate = 0.0000005;   // while H shows a fresh excess above 1
constexpr double kDecayRate = 0.00005;         // 20000 samples
constexpr double kPeakHoldLevel = 1.0;
} // namespace

void ChannelFollowers::update (const Stereo& fastExcess, const Stereo& channelTerm, const Stereo& excess,
                               double riseRate) noexcept
{
    for (std::size_t c = 0; c < kChannels; ++c)
    {
        memory[c] = channelTerm[c] > kMemoryThreshold ? kOverLevel : kUnderLevel;

        const double above = clampTo (fastExcess[c] - excess[c], 0.0, kInfinity);
        const double held = peak[c].process (kPeakRule, kPeakGain * above);

        // The channel excess climbs towards the fast excess while that is more than 0.1 above it,
        // and otherwise decays, almost not at all while H shows a fresh excess.
        const double target = above > kExcessThreshold ? fastExcess[c] : 0.0;
        const double diff = target - excess[c];
        const double rate = diff > kExcessThreshold ? riseRate : (held > kPeakHoldLevel ? kHeldDecayRate : kDecayRate);
        nextExcess[c] = excess[c] + rate * diff;
    }
}

void ChannelFollowers::initialize() noexcept
{
    memory = {};
    for (auto& p : peak)
        p.reset();
    nextExcess = {};
}
} // namespace tavrin
