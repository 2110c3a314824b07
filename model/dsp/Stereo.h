#pragma once

#include <array>

namespace tavrin
{
// One stereo sample: [0] left, [1] right.
using Stereo = std::array<double, 2>;

constexpr int kChannels = 2;
} // namespace tavrin
