#include "FrameStage.h"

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
    for (auto& channel : playOut)
        channel.fill (0.0);
    writeIndex = kFrameLength;
    fillCount = kFrameLength;
}

void FrameStage::process (const Stereo& conditioned, int32_t tick1024) noexcept
{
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
        const auto i = static_cast<std::size_t> (playIndex);
        output = { playOut[0][i], playOut[1][i] };
        if (playIndex < kFrameLength - 1)
            ++playIndex;
        return;
    }

    takeFrame();
    output = { playOut[0][0], playOut[1][0] };
    playIndex = 1;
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

    for (std::size_t c = 0; c < kChannels; ++c)
        for (int32_t n = 0; n < kFrameLength; ++n)
        {
            const double x = buffer[c][static_cast<std::size_t> (wrapped (readIndex + n))];
            playOut[c][static_cast<std::size_t> (n)] = frameFilter.processLane (kFrameLowPass20kHz, c, x);
        }

    readIndex += kFrameLength;
    if (readIndex >= kBufferLength)
        readIndex -= kBufferLength;
}
} // namespace tavrin
