#pragma once

#include "chain/HostedProcessor.h"

#include <array>
#include <functional>
#include <vector>

namespace tavrin::render
{
constexpr int kGainReductionMeters = 6;

// What the processor publishes, read once per loudness meter window.
struct MeterRow
{
    double timeSeconds = 0.0;  // end of the meter window the row measures, in the written file's time
    float momentaryLufs = 0.0f;
    float shortTermLufs = 0.0f;
    float longTermLufs = 0.0f;
    std::array<float, kGainReductionMeters> gainReductionDb {}; // low, mid, presence, high, limiter, leveller
    int freezeGate = 0;
    int secondIndicator = 0;
};

// The model's own readouts over the whole render.
struct ReadoutSummary
{
    double finalLongTermLufs;
    double maxMomentaryLufs;
    double maxShortTermLufs;
    juce::int64 rows = 0;
};

// Reads the processor once per window of its loudness meter (every 4800 processed frames, 100 ms
// at 48 kHz), as soon as the processor publishes that window, and hands each row to its
// listeners. A row is stamped with the end of its window in the written file's time: processed
// frames less `delayFrames` (what alignment drops from the start). Rows cover the windows that end
// within the programme; the final long-term readout is taken at the end of the stream.
class MeterReadings : public ProcessorTap
{
public:
    MeterReadings (double sampleRate, juce::int64 programmeFrames, int delayFrames);

    // For a stream, whose length is known only at its end: before the last frames are processed.
    void setProgrammeFrames (juce::int64 programmeFrames);

    void addListener (std::function<void (const MeterRow&)> listener) { listeners.push_back (std::move (listener)); }

    juce::int64 nextStop() const override;
    void read (TavrinQ7AudioProcessor& processor, juce::int64 framesProcessed) override;
    void end (TavrinQ7AudioProcessor& processor, juce::int64 framesProcessed) override;

    const ReadoutSummary& getSummary() const noexcept { return summary; }
    juce::int64 getRowCount() const noexcept { return rowCount; }

    static juce::StringArray columnNames();

private:
    juce::int64 windowEnd (juce::int64 row) const noexcept;

    double sampleRate;
    juce::int64 firstWindow;
    juce::int64 rowCount;
    int delayFrames;
    juce::int64 rowsDone = 0;
    ReadoutSummary summary;
    std::vector<std::function<void (const MeterRow&)>> listeners;
};
} // namespace tavrin::render
