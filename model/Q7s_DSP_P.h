#pragma once

#include <atomic>

namespace tavrin
{
// A run-time input of the parameter record: one whole value, written by the processor between
// steps (or by a state restore on the message thread) and read by the step. Relaxed order
// suffices: a step sees either the old or the new value, never a mixture.
class ParameterCell
{
public:
    explicit ParameterCell (double initial = 0.0) noexcept : value (initial) {}
    ParameterCell (const ParameterCell&) = delete;
    ParameterCell& operator= (const ParameterCell&) = delete;

    double load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (double v) noexcept { value.store (v, std::memory_order_relaxed); }
    operator double() const noexcept { return load(); }

private:
    std::atomic<double> value;
    static_assert (std::atomic<double>::is_always_lock_free);
};

// The parameter record's run-time inputs and the entries the root step reads. Every other
// constant of the model lives beside the stage that uses it.
struct Q7s_DSP_P
{
    // Written by the processor from the user's parameters (shipped values until the first write).
    ParameterCell targetLoudnessGain { 0.316228 };
    ParameterCell driveGain { 15.0 };
    ParameterCell densityFactor { 0.4 };
    ParameterCell detailFactor { 0.0 };
    ParameterCell lowsGain { 1.0 };
    ParameterCell highsGain { 1.0 };
    ParameterCell gateThresholdGain { 0.03162 };
    ParameterCell masterGain { 1.0 };
    ParameterCell ceilingGain { 0.891251 };
    ParameterCell codecChoice { 1.0 };

    // Read by the root step only.
    static constexpr double inputEnable = 1.0;           // multiplies every control input
    static constexpr double unusedControl = 0.0;         // the control input nothing writes
    static constexpr double meterChannelWeights[2] = { 1.0, 1.0 };
    static constexpr double measuredSignalGain = 1.0;

    // Seeds of the five uniform noise generators.
    static constexpr double noiseSeeds[5] = { 0.0, 0.0, 0.0, 0.0, 0.0 };
};
} // namespace tavrin
