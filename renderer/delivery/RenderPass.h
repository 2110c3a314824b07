#pragma once

#include "cli/Progress.h"
#include "cli/RenderOptions.h"
#include "input/MediaTags.h"
#include "input/StereoSource.h"
#include "output/OutputFile.h"
#include "output/PendingFile.h"
#include "report/MeterLog.h"
#include "report/RenderResult.h"

#include <memory>

namespace tavrin::render
{
// Where one render writes; the meter log and the plot are optional.
struct RenderTargets
{
    juce::File audio;
    juce::File meterLog;
    juce::File plot;
    bool keepPlot = false; // the picture in the result too, for a caller that shows it
};

// What stays the same from pass to pass.
struct PassSetup
{
    StereoSource& source;
    juce::String inputName;
    bool inputLossy = false;
    RenderTargets targets;
    const RenderOptions& options;
    const juce::MemoryBlock* sessionState = nullptr; // the state --state and the preset options produced
    double plotTargetLufs = -16.0;
    juce::String meterLogNote {}; // a comment line above the meter log's header, when not empty
    MediaTags tags {}; // the input's, for the output
};

// The renderer-only trims a pass runs with, in dB on the loudness target and the ceiling.
struct PassTrims
{
    float loudnessDb = 0.0f;
    float ceilingDb = 0.0f;
};

// A pass's files, complete but not yet in place: commit() puts them there, destruction without it
// leaves the targets untouched.
struct PassFiles
{
    std::unique_ptr<OutputFile> audio;
    std::unique_ptr<MeterLog> meterLog;
    std::unique_ptr<PendingFile> plot;

    void commit();
};

struct PassRun
{
    RenderResult result;
    PassFiles files;
};

// Streams the whole source from its start through a fresh processor into pending files, converting
// to the processing rate and back and aligning as the options say. A lossy output is measured
// decoded again, as a listener's player reads it. Throws RenderError.
PassRun renderPass (const PassSetup& setup, PassTrims trims, const juce::String& progressLabel, Progress& progress);
} // namespace tavrin::render
