#pragma once

#include <cstddef>

namespace tavrin
{
// The four crossover bands, indexed 0 (band 1, below 120 Hz) to 3 (band 4, above 5500 Hz).
constexpr std::size_t kBands = 4;
} // namespace tavrin
