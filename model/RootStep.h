#pragma once

#include "OutputMeter.h"

#include <array>

namespace tavrin
{
template <class Numerics>
class BasicTavrin7_TV6f;

// Advances the model by one stereo sample: writes the inputs, runs the core step, steps the
// loudness meter, derives the loudness readouts and advances the rate counters. Instantiated for
// the exact and the fast model.
template <class Numerics>
void rootStep (BasicTavrin7_TV6f<Numerics>& model, double left, double right) noexcept;

// The root step without the loudness measurement: returns what the model's own output meter, or
// any OutputMeter that runs behind it, reads of this step. rootStep is coreStep followed by
// model.outputMeter.step.
template <class Numerics>
MeterFeed coreStep (BasicTavrin7_TV6f<Numerics>& model, double left, double right) noexcept;

// What each step of a block leaves besides the model's outputs.
struct BlockSteps
{
    std::array<MeterFeed, kBlockSteps> feeds {};
    std::array<std::array<double, kMeterCount>, kBlockSteps> meterDb {};
};

// n <= kBlockSteps core steps at once, the feed-forward front over the whole block first: the
// same results as n calls of coreStep, whose feeds and meter values land in `steps`. The model's
// outputs hold those of the last step.
template <class Numerics>
void coreBlock (BasicTavrin7_TV6f<Numerics>& model, const Stereo* input, int n, BlockSteps& steps) noexcept;
} // namespace tavrin
