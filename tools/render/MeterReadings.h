#pragma once

#include "HostedProcessor.h"

#include <array>
#include <functional>
#include <vector>

namespace tavrin::render
{
constexpr int kGainReductionMeters = 6;

// What the processor publishes, read once per 100 ms of output.
struct MeterRow
{
    double timeSeconds = 0.0;  // end of the 100 ms the row covers, in output time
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

// Reads the processor every 100 ms of output (output time: with alignment the first row comes
// `delayFrames` after the start of the processed stream) and hands each row to its listeners.
// The last row covers whatever is left of the programme and is read at the end of the stream.
class MeterReadings : public ProcessorTap
{
public:
    MeterReadings (double sampleRate, juce::int64 programmeFrames, int delayFrames);

    void addListener (std::function<void (const MeterRow&)> listener) { listeners.push_back (std::move (listener)); }

    juce::int64 nextStop() const override;
    void read (TavrinQ7AudioProcessor& processor, juce::int64 framesProcessed) override;
    void end (TavrinQ7AudioProcessor& processor, juce::int64 framesProcessed) override;

    const ReadoutSummary& getSummary() const noexcept { return summary; }
    juce::int64 getRowCount() const noexcept { return rowCount; }

    static juce::StringArray columnNames();

private:
    void emit (TavrinQ7AudioProcessor& processor, double timeSeconds);

    double sampleRate;
    juce::int64 rowFrames;
    juce::int64 rowCount;
    int delayFrames;
    juce::int64 rowsDone = 0;
    ReadoutSummary summary;
    std::vector<std::function<void (const MeterRow&)>> listeners;
};
} // namespace tavrin::render
