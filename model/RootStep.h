#pragma once

namespace tavrin
{
template <class Numerics>
class BasicTavrin7_TV6f;

// Advances the model by one stereo sample: writes the inputs, runs the core step, steps the
// loudness meter, derives the loudness readouts and advances the rate counters. Instantiated for
// the exact and the fast model.
template <class Numerics>
void rootStep (BasicTavrin7_TV6f<Numerics>& model, double left, double right) noexcept;
} // namespace tavrin
