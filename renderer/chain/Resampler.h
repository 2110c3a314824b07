#pragma once

#include "chain/StereoSink.h"

#include <cstddef>
#include <vector>

struct soxr;

namespace tavrin::render
{
// Streaming stereo sample-rate conversion with libsoxr at its very-high-quality setting (linear
// phase, output aligned with the input). finish() flushes the filter, so the output holds
// round(input length × ratio) frames in total.
class Resampler : public StereoSink
{
public:
    Resampler (double fromRate, double toRate, StereoSink& next);
    ~Resampler() override;

    void push (const float* left, const float* right, int numFrames) override;
    void finish() override;

private:
    void forward (std::size_t frames);

    soxr* resampler = nullptr;
    StereoSink& next;
    double ratio;
    std::vector<float> outLeft, outRight;
};
} // namespace tavrin::render
