#pragma once

#include "../dsp/Df2Section.h"
#include "../dsp/Stereo.h"

#include <array>
#include <cstdint>

namespace tavrin
{
// Stage 2: collects the conditioned pair into 1024-sample frames, runs each whole frame through
// the 20 kHz elliptic low-pass when tick1024 is 0, and plays it out one sample per step, one
// frame late.
class FrameStage
{
public:
    static constexpr int32_t kFrameLength = 1024;
    static constexpr int32_t kBufferLength = 2048;

    // Zeroes both circular buffers and the play-out store; write index and fill count become
    // 1024. Read index, play-out index and the frame filter's states keep their values.
    void initialize() noexcept;

    void process (const Stereo& conditioned, int32_t tick1024) noexcept;

    // Result of the last step.
    Stereo output {}; // frame-stage output pair, one frame after its input

private:
    void takeFrame() noexcept;

    std::array<std::array<double, kBufferLength>, kChannels> buffer {};
    int32_t writeIndex = 0;
    int32_t fillCount = 0;
    int32_t readIndex = 0;
    std::array<std::array<double, kFrameLength>, kChannels> playOut {};
    int32_t playIndex = 0;
    Df2Cascade<5> frameFilter;
};
} // namespace tavrin
