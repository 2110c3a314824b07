/*
 * Last stage of the chain: it quantises each pushed frame, averaging the two channels when the
 * output is mono. It then hands the same samples to the loudness analyser and the file writer.
 */
#include "chain/OutputStage.h"

namespace tavrin::render
{
OutputStage::OutputStage (OutputFile& w, int channels, double sampleRate, SampleFormat format)
    : writer (w), numChannels (channels), quantiser (format.bitsPerSample, format.floatingPoint),
      analyser (channels, sampleRate)
{
}

void OutputStage::push (const float* left, const float* right, int numFrames)
{
    // The scratch buffers only grow, so they settle at the largest block seen and later pushes
    // reuse them.
    for (auto& s : scratch)
        if ((int) s.size() < numFrames)
            s.resize ((size_t) numFrames);

    if (numChannels == 1)
        for (int i = 0; i < numFrames; ++i)
            scratch[0][(size_t) i] = quantiser.process (0.5f * left[i] + 0.5f * right[i]);
    else
        for (int i = 0; i < numFrames; ++i)
        {
            scratch[0][(size_t) i] = quantiser.process (left[i]);
            scratch[1][(size_t) i] = quantiser.process (right[i]);
        }

    const float* channels[] = { scratch[0].data(), scratch[1].data() };
    analyser.add (channels, numFrames);
    writer.write (channels, numFrames);
}
} // namespace tavrin::render
