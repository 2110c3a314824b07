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
//
// The frame filter does not wait for tick 0: it takes each value of the frame due next as soon
// as that value is held, so the work is spread over the frame instead of landing on one step.
// The filter sees the same values in the same order from the same state, so the output is
// identical. When the frame turns out different from the one filtered ahead (after a reset, a
// shortage or an overflow of the buffers, or a held value being overwritten), the frame is
// filtered again from the saved state at tick 0, exactly as before.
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
    using Frame = std::array<std::array<double, kFrameLength>, kChannels>;

    void takeFrame() noexcept;
    void filterAhead (int32_t budget) noexcept;
    void filterHeld (int32_t from, int32_t to) noexcept;
    void startNextFrame() noexcept;

    std::array<std::array<double, kBufferLength>, kChannels> buffer {};
    int32_t writeIndex = 0;
    int32_t fillCount = 0;
    int32_t readIndex = 0;
    std::array<Frame, 2> playOut {};   // the frame playing and the frame being filtered ahead
    int32_t playing = 0;               // which of the two is playing
    int32_t playIndex = 0;
    Df2Cascade<5> frameFilter;         // runs ahead through the next frame

    Df2Cascade<5> frameStartFilter;    // the filter state where the next frame starts
    int32_t aheadStart = 0;            // buffer index where the next frame starts
    int32_t aheadCount = 0;            // values of it filtered so far
    bool aheadValid = true;            // the values filtered ahead are still the frame's
};
} // namespace tavrin
