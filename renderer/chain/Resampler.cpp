/*
 * Streams stereo audio through a libsoxr converter and passes the converted frames to the next
 * stage. The constructor builds a two-channel, split-channel float converter at very-high quality
 * and throws RenderError when libsoxr reports a failure. push() feeds each piece of input through
 * as many soxr_process calls as it needs, and finish() drains what the filter still holds before
 * finishing the next stage. Every call reuses the same two output buffers, so the next stage gets
 * pieces of at most 8192 frames.
 */
#include "chain/Resampler.h"

#include "RenderError.h"

#include <soxr.h>

#include <cmath>

namespace tavrin::render
{
namespace
{
// Room in each output buffer, and so the most frames a single soxr_process call may write.
constexpr size_t kOutputChunkFrames = 8192;
} // namespace

Resampler::Resampler (double fromRate, double toRate, StereoSink& nextStage)
    : next (nextStage), ratio (toRate / fromRate), outLeft (kOutputChunkFrames), outRight (kOutputChunkFrames)
{
    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const soxr_quality_spec_t quality = soxr_quality_spec (SOXR_VHQ, 0);
    soxr_error_t error = nullptr;
    resampler = soxr_create (fromRate, toRate, 2, &error, &io, &quality, nullptr);
    if (error != nullptr || resampler == nullptr)
        throw RenderError { "cannot convert " + juce::String (fromRate) + " Hz to " + juce::String (toRate)
                            + " Hz: " + juce::String (error != nullptr ? error : "resampler failed") };
}

Resampler::~Resampler()
{
    soxr_delete (resampler);
}

void Resampler::forward (size_t frames)
{
    // A call can produce nothing while the filter is still filling; the next stage then gets no
    // empty push.
    if (frames > 0)
        next.push (outLeft.data(), outRight.data(), (int) frames);
}

void Resampler::push (const float* left, const float* right, int numFrames)
{
    size_t offset = 0;
    // soxr reports in `used` how much input each call took, and the loop moves on by that until
    // all numFrames are taken.
    while (offset < (size_t) numFrames)
    {
        const size_t remaining = (size_t) numFrames - offset;
        const float* in[] = { left + offset, right + offset };
        float* out[] = { outLeft.data(), outRight.data() };
        size_t used = 0, produced = 0;
        const auto error = soxr_process (resampler, in, remaining, &used, out, kOutputChunkFrames, &produced);
        if (error != nullptr)
            throw RenderError { "sample-rate conversion failed: " + juce::String (error) };
        forward (produced);
        offset += used;
    }
}

void Resampler::finish()
{
    for (;;)
    {
        float* out[] = { outLeft.data(), outRight.data() };
        size_t produced = 0;
        // Null input of length zero tells soxr the input has ended; each call then returns flushed
        // frames until one returns none.
        const auto error = soxr_process (resampler, nullptr, 0, nullptr, out, kOutputChunkFrames, &produced);
        if (error != nullptr)
            throw RenderError { "sample-rate conversion failed: " + juce::String (error) };
        if (produced == 0)
            break;
        forward (produced);
    }
    next.finish();
}
} // namespace tavrin::render
