#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// Where the programme comes from: a file or the built-in demo. Read in chunks as stereo; a mono
// source delivers both channels equal.
class StereoSource
{
public:
    virtual ~StereoSource() = default;

    virtual double getSampleRate() const = 0;
    virtual juce::int64 getLengthInFrames() const = 0;
    virtual int getNumChannels() const = 0;          // 1 or 2, as stored
    virtual int getBitsPerSample() const = 0;
    virtual bool isFloatingPoint() const = 0;
    virtual juce::String getDescription() const = 0; // format name, for reports

    // Reads the next frames; returns how many (0 at the end). Throws RenderError on a read failure.
    virtual int read (float* left, float* right, int maxFrames) = 0;
    // Goes back to the first frame, for another pass.
    virtual void rewind() = 0;
};
} // namespace tavrin::render
