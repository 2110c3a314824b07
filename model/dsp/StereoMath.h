#pragma once

#include "NanSafe.h"
#include "Stereo.h"

#include <cmath>

namespace tavrin
{
// Element-wise helpers for one stereo sample, so both channels share one expression.
constexpr Stereo scaled (const Stereo& x, double gain) noexcept { return { gain * x[0], gain * x[1] }; }

constexpr Stereo added (const Stereo& a, const Stereo& b) noexcept { return { a[0] + b[0], a[1] + b[1] }; }

// The larger channel magnitude; a NaN channel is passed over.
inline double largerMagnitude (const Stereo& x) noexcept { return maxOf (std::abs (x[0]), std::abs (x[1])); }
} // namespace tavrin
