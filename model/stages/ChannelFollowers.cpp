/*
 * Steps each channel's follower through stepChannelFollower with that channel's own memory, peak
 * state and next-excess slot; initialize clears all three for both channels.
 */
#include "BandCompensator.h"

#include <cstddef>

namespace tavrin
{
void ChannelFollowers::update (const Stereo& fastExcess, const Stereo& channelTerm, const Stereo& excess,
                               double riseRate) noexcept
{
    for (std::size_t c = 0; c < kChannels; ++c)
        stepChannelFollower (fastExcess[c], channelTerm[c], excess[c], riseRate, memory[c], peak[c].y, nextExcess[c]);
}

void ChannelFollowers::initialize() noexcept
{
    memory = {};
    for (auto& p : peak)
        p.reset();
    nextExcess = {};
}
} // namespace tavrin
