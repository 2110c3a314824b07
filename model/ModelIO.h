#pragma once

#include "dsp/Stereo.h"

#include <array>
#include <cstdint>

namespace tavrin
{
// Control inputs of the core step, written by the root step before every step: each is a
// parameter-record entry times the input-enable factor.
struct ControlInputs
{
    double targetGain = 0.0;     // loudness target gain after the 2 Hz smoother
    double drive = 0.0;
    double density = 0.0;
    double detail = 0.0;
    double codec = 0.0;
    double lows = 0.0;
    double highs = 0.0;
    double gateThreshold = 0.0;
    double master = 0.0;
    double ceiling = 0.0;
    double unused = 0.0;         // never supplied by the processor
};

struct ModelInputs
{
    Stereo input {};               // the input record
    Stereo conditioningInput {};   // the copy the input conditioning stage reads
    ControlInputs controls;
};

constexpr int kMeterCount = 6;

// Steps the model runs as one block at most.
constexpr int kBlockSteps = 64;

struct ModelOutputs
{
    Stereo output {};
    std::array<double, kMeterCount> meterDb {};   // gain-reduction meter values in dB
    uint8_t freezeGate = 0;                       // freeze-gate indicator, published by the processor
    uint8_t secondFlag = 0;                       // read directly by the editor
};

// Advanced by the root step after every core step; initialize() leaves them running.
struct RateCounters
{
    int32_t sampleCounter = 0;
    int32_t tick2 = 0;
    int32_t tick1024 = 0;
    int32_t tick102400 = 0;

    void advance() noexcept
    {
        sampleCounter = static_cast<int32_t> (static_cast<uint32_t> (sampleCounter) + 1u); // wraps, never overflows
        tick2 = (tick2 + 1) % 2;
        tick1024 = tick1024 + 1 > 1023 ? 0 : tick1024 + 1;
        tick102400 = tick102400 + 1 > 102399 ? 0 : tick102400 + 1;
    }
};
} // namespace tavrin
