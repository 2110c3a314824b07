#include "chain/MeterReadings.h"

#include "model/LoudnessMeter.h"
#include "model/readouts/LoudnessReadouts.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>

namespace tavrin::render
{
namespace
{
constexpr juce::int64 kHop = tavrin::kLoudnessHopSamples;
constexpr juce::int64 kPublishLag = tavrin::LoudnessReadouts::kPublishLagSteps;
constexpr float kFloorDb = -100.0f; // the processor shows a meter at or below -100 dB as 0 gain

float gainToDb (float gain)
{
    return gain > 0.0f ? std::max (kFloorDb, 20.0f * std::log10 (gain)) : kFloorDb;
}

void raise (double& maximum, float value)
{
    if (std::isfinite (value) && ! (value <= maximum))
        maximum = value;
}
} // namespace

MeterReadings::MeterReadings (double rate, juce::int64 programmeFrames, int delay)
    : sampleRate (rate), firstWindow (delay / kHop + 1), delayFrames (delay)
{
    setProgrammeFrames (programmeFrames);
    const double none = std::numeric_limits<double>::quiet_NaN();
    summary = { none, none, none, 0 };
}

void MeterReadings::setProgrammeFrames (juce::int64 programmeFrames)
{
    // Windows end at multiples of the hop; rows for those ending after the dropped delay and
    // no later than the end of the programme.
    rowCount = std::max<juce::int64> (0, (programmeFrames + delayFrames) / kHop - firstWindow + 1);
}

juce::StringArray MeterReadings::columnNames()
{
    return { "time_s", "momentary_lufs", "short_term_lufs", "long_term_lufs", "low_gr_db", "mid_gr_db",
             "presence_gr_db", "high_gr_db", "limiter_gr_db", "leveller_gr_db", "freeze_gate", "second_indicator" };
}

juce::int64 MeterReadings::windowEnd (juce::int64 row) const noexcept
{
    return (firstWindow + row) * kHop;
}

juce::int64 MeterReadings::nextStop() const
{
    // A window completes with the processed frame at its end; the processor publishes it a few
    // frames later. The last stops may lie after the stream's end: the host then feeds silence.
    return rowsDone < rowCount ? windowEnd (rowsDone) + kPublishLag : -1;
}

void MeterReadings::read (TavrinQ7AudioProcessor& processor, juce::int64)
{
    auto& tp = processor.getTavrinProcessor();
    tp.waitForReadouts();
    const auto& readouts = tp.getReadouts();
    MeterRow row;
    row.timeSeconds = (double) (windowEnd (rowsDone) - delayFrames) / sampleRate;
    row.momentaryLufs = readouts.momentary.load();
    row.shortTermLufs = readouts.shortTerm.load();
    row.longTermLufs = readouts.longTerm.load();
    for (int k = 0; k < kGainReductionMeters; ++k)
        row.gainReductionDb[(size_t) k] = gainToDb (tp.getMeterPeak (k));
    row.freezeGate = tp.freezeGateState.load() != 0 ? 1 : 0;
    row.secondIndicator = readouts.secondFlag.load() != 0 ? 1 : 0;

    raise (summary.maxMomentaryLufs, row.momentaryLufs);
    raise (summary.maxShortTermLufs, row.shortTermLufs);
    summary.rows = ++rowsDone;

    for (auto& listener : listeners)
        listener (row);
}

void MeterReadings::end (TavrinQ7AudioProcessor& processor, juce::int64)
{
    auto& tp = processor.getTavrinProcessor();
    tp.waitForReadouts();
    summary.finalLongTermLufs = tp.getReadouts().longTerm.load();
}
} // namespace tavrin::render
