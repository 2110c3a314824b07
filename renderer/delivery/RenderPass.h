#pragma once

#include "cli/Progress.h"
#include "cli/RenderOptions.h"
#include "input/MediaTags.h"
#include "input/StereoSource.h"
#include "output/OutputFile.h"
#include "output/PendingFile.h"
#include "report/LoudnessPlot.h"
#include "report/MeterLog.h"
#include "report/RenderResult.h"

#include <memory>
#include <vector>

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
    // A PCM output is spooled as float and written by completePass(), which may apply a final gain.
    bool spoolOutput = false;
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

// A rendered pass. Until completePass() its audio may be the float spool, and its meter rows and
// plot wait for the final gain.
struct PassRun
{
    RenderResult result;
    PassFiles files;
    bool spooled = false;
    std::vector<MeterRow> meterRows;      // kept when a meter log or a plot is wanted
    std::shared_ptr<LoudnessPlot> plot;   // holds the input's rows until completion
};

// Streams the whole source from its start, decoded once, through one fresh processor per trims
// (each on threads of its own when the options pipeline), converting to the processing rate and
// back and aligning as the options say. A lossy output is measured decoded again, as a listener's
// player reads it. Throws RenderError.
std::vector<PassRun> renderPasses (const PassSetup& setup, const std::vector<PassTrims>& trims,
                                   const juce::String& progressLabel, Progress& progress);

// Writes a pass's files: the output from the spool with a final gain of `gainDb` (0 without a
// spool), which also moves the loudness in the readouts, the meter log and the plot.
void completePass (const PassSetup& setup, PassRun& run, double gainDb);
} // namespace tavrin::render
