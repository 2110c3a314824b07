#pragma once

#include "chain/StereoSink.h"

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// Time alignment of the processed stream with the input. The processor delays everything by the
// model's path delay (processor/PathDelay.h); the renderer feeds that many frames of silence after
// the programme so the tail comes out, and drops the same number from the start of the output.
// Without alignment the output is what a host records: delayed, with the tail cut off.
int alignmentDelayFrames (bool align) noexcept;

// Drops the first `frames` frames of the stream and passes the rest on.
class LeadingTrim : public StereoSink
{
public:
    LeadingTrim (juce::int64 frames, StereoSink& nextStage) : toDrop (frames), next (nextStage) {}

    void push (const float* left, const float* right, int numFrames) override;
    void finish() override { next.finish(); }

private:
    juce::int64 toDrop;
    StereoSink& next;
};

// Passes exactly `frames` frames on: cuts what comes after, pads with silence at the end when the
// stream was shorter (a resampler may round its length either way by one frame).
class ExactLength : public StereoSink
{
public:
    ExactLength (juce::int64 frames, StereoSink& nextStage) : remaining (frames), next (nextStage) {}

    void push (const float* left, const float* right, int numFrames) override;
    void finish() override;

private:
    juce::int64 remaining;
    StereoSink& next;
};
} // namespace tavrin::render
