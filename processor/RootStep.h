#pragma once

namespace tavrin
{
class Tavrin7_TV6f;

// Advances the model by one stereo sample: writes the inputs, runs the core step, steps the
// loudness meter, derives the loudness readouts and advances the rate counters.
void rootStep (Tavrin7_TV6f& model, double left, double right) noexcept;
} // namespace tavrin
