#pragma once

#include "output/AudioFileWriter.h"
#include "output/OutputFile.h"
#include "report/LoudnessAnalyser.h"
#include "output/OutputQuantiser.h"
#include "chain/StereoSink.h"

#include <vector>

namespace tavrin::render
{
// The end of the chain: folds the stereo pair back to mono when the file was mono, rounds onto
// the output's sample grid, measures what will be in the file and writes it.
class OutputStage : public StereoSink
{
public:
    OutputStage (OutputFile& writer, int numChannels, double sampleRate, SampleFormat format);

    void push (const float* left, const float* right, int numFrames) override;
    void finish() override {}

    const LoudnessAnalyser& getAnalyser() const noexcept { return analyser; }
    bool isDithered() const noexcept { return quantiser.isDithered(); }

private:
    OutputFile& writer;
    int numChannels;
    OutputQuantiser quantiser;
    LoudnessAnalyser analyser;
    std::vector<float> scratch[2];
};
} // namespace tavrin::render
