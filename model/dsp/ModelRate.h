#pragma once

namespace tavrin
{
// The model is designed for this rate and never told the host's.
constexpr double kModelSampleRate = 48000.0;
} // namespace tavrin
