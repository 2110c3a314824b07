#include "FrameStage.h"

#include <algorithm>
#include <cstddef>

namespace tavrin
{
namespace
{
// 10th-order elliptic low-pass: ripple 0 to -0.1 dB up to 20 kHz, >= 80 dB down above 20.6 kHz.
constexpr std::array<Df2Coefficients, 5> kFrameLowPass20kHz {
    Df2Coefficients::elliptic (1.1293148479766042, -1.6565690549473893, -0.9315348565875387, 1.8211918177080553),
    Df2Coefficients::elliptic (1.456064060611533, -1.5072808393528254, -0.8289661611149121, 1.8650957472634244),
    Df2Coefficients::elliptic (2.3350630015757248, -1.1473782446286567, -0.5876158000774155, 1.931753431285701),
    Df2Coefficients::elliptic (7.653562817241264, -0.47762790457580295, -0.14041443020964586, 1.9906615701050863),
    Df2Coefficients::elliptic (0.007490269426569382, -1.7213390519164857, -0.9815248471560923, 1.8015590411785674),
};

int32_t wrapped (int32_t index) noexcept
{
    index %= FrameStage::kBufferLength;
    return index < 0 ? index + FrameStage::kBufferLength : index;
}
} // namespace

void FrameStage::initialize() noexcept
{
    for (auto& channel : buffer)
        channel.fill (0.0);
    for (auto& frame : playOut)
        for (auto& channel : frame)
            channel.fill (0.0);
    writeIndex = kFrameLength;
    fillCount = kFrameLength;

    // The held values changed: filter the next frame afresh from where it starts.
    frameFilter = frameStartFilter;
    aheadStart = readIndex;
    aheadCount = 0;
    aheadValid = true;
}

void FrameStage::process (const Stereo& conditioned, int32_t tick1024) noexcept
{
    // A value filtered ahead is about to be overwritten: the next frame no longer holds it.
    if (wrapped (writeIndex - aheadStart) < aheadCount)
        aheadValid = false;

    for (std::size_t c = 0; c < kChannels; ++c)
        buffer[c][static_cast<std::size_t> (writeIndex)] = conditioned[c];
    writeIndex = writeIndex + 1 == kBufferLength ? 0 : writeIndex + 1;
    if (fillCount + 1 > kBufferLength)
    {
        readIndex = wrapped (readIndex + fillCount + 1 - kBufferLength);
        fillCount = kBufferLength;
    }
    else
    {
        ++fillCount;
    }

    if (tick1024 != 0)
    {
        // Steps left before the next tick 0: share the rest of the frame out over them.
        const int32_t stepsLeft = std::max (1, kFrameLength - tick1024);
        filterAhead ((kFrameLength - aheadCount + stepsLeft - 1) / stepsLeft);

        const auto i = static_cast<std::size_t> (playIndex);
        const Frame& frame = playOut[static_cast<std::size_t> (playing)];
        output = { frame[0][i], frame[1][i] };
        if (playIndex < kFrameLength - 1)
            ++playIndex;
        return;
    }

    takeFrame();
    const Frame& frame = playOut[static_cast<std::size_t> (playing)];
    output = { frame[0][0], frame[1][0] };
    playIndex = 1;
    filterAhead (1);
}

// Filters up to `budget` more values of the next frame, as far as they are held.
void FrameStage::filterAhead (int32_t budget) noexcept
{
    if (! aheadValid || readIndex != aheadStart)
        return;
    const int32_t held = std::min (fillCount, kFrameLength);
    const int32_t end = std::min (held, aheadCount + budget);
    for (; aheadCount < end; ++aheadCount)
        filterHeld (aheadStart + aheadCount, aheadCount);
}

// Filters the held pair at buffer index `from` (wrapped) into position `to` of the next frame,
// both channels at once.
void FrameStage::filterHeld (int32_t from, int32_t to) noexcept
{
    const auto slot = static_cast<std::size_t> (wrapped (from));
    const Stereo y = frameFilter.process (kFrameLowPass20kHz, { buffer[0][slot], buffer[1][slot] });
    Frame& next = playOut[static_cast<std::size_t> (1 - playing)];
    for (std::size_t c = 0; c < kChannels; ++c)
        next[c][static_cast<std::size_t> (to)] = y[c];
}

// Moves 1024 samples per channel from the circular buffers through the frame filter into the
// play-out store. With fewer than 1024 held, the frame starts that many entries earlier.
void FrameStage::takeFrame() noexcept
{
    if (fillCount < kFrameLength)
    {
        readIndex = wrapped (readIndex - (kFrameLength - fillCount));
        fillCount = 0;
    }
    else
    {
        fillCount -= kFrameLength;
    }

    if (aheadValid && readIndex == aheadStart)
    {
        // The frame filtered ahead is this one: filter what is left of it.
        for (; aheadCount < kFrameLength; ++aheadCount)
            filterHeld (aheadStart + aheadCount, aheadCount);
    }
    else
    {
        frameFilter = frameStartFilter;
        for (int32_t n = 0; n < kFrameLength; ++n)
            filterHeld (readIndex + n, n);
    }
    playing = 1 - playing;

    readIndex += kFrameLength;
    if (readIndex >= kBufferLength)
        readIndex -= kBufferLength;
    startNextFrame();
}

void FrameStage::startNextFrame() noexcept
{
    frameStartFilter = frameFilter;
    aheadStart = readIndex;
    aheadCount = 0;
    aheadValid = true;
}
} // namespace tavrin
