#pragma once

namespace tavrin::render
{
// A stage of the rendering chain: takes stereo frames in pieces of any length, then a single
// finish() that flushes whatever it holds and finishes the next stage.
class StereoSink
{
public:
    virtual ~StereoSink() = default;
    virtual void push (const float* left, const float* right, int numFrames) = 0;
    virtual void finish() = 0;
};
} // namespace tavrin::render
