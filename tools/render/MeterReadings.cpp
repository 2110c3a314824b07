/*
 * Samples the processor's loudness and gain-reduction readouts at fixed 100 ms points of output
 * time and passes each row to listeners. The caller asks nextStop() for the next frame count at
 * which to call read(), and calls end() once the stream is done. end() emits the last, possibly
 * short, row. Each emitted row also updates a running summary of peak momentary and short-term
 * loudness and the last long-term value.
 */
#include "MeterReadings.h"

#include "processor/PluginProcessor.h"

#include <cmath>
#include <limits>

namespace tavrin::render
{
namespace
{
constexpr double kRowSeconds = 0.1;
constexpr float kFloorDb = -100.0f; // the processor shows a meter at or below -100 dB as 0 gain

float gainToDb (float gain)
{
    // Zero or negative gain and anything below the floor read as -100 dB; a gain of 0.5 gives
    // about -6.02 dB.
    return gain > 0.0f ? std::max (kFloorDb, 20.0f * std::log10 (gain)) : kFloorDb;
}

void raise (double& maximum, float value)
{
    // The negated comparison lets the first finite value replace the NaN start value, since any
    // comparison with NaN is false; non-finite readings such as -inf are never taken.
    if (std::isfinite (value) && ! (value <= maximum))
        maximum = value;
}
} // namespace

MeterReadings::MeterReadings (double rate, juce::int64 programmeFrames, int delay)
    : sampleRate (rate), rowFrames (std::max<juce::int64> (1, std::llround (rate * kRowSeconds))),
      rowCount ((programmeFrames + rowFrames - 1) / rowFrames), delayFrames (delay)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    summary = { none, none, none, 0 };
}

juce::StringArray MeterReadings::columnNames()
{
    return { "time_s", "momentary_lufs", "short_term_lufs", "long_term_lufs", "low_gr_db", "mid_gr_db",
             "presence_gr_db", "high_gr_db", "limiter_gr_db", "leveller_gr_db", "freeze_gate", "second_indicator" };
}

juce::int64 MeterReadings::nextStop() const
{
    // Every row but the last is read at its 100 ms boundary; the last one at the end.
    if (rowsDone + 1 >= rowCount)
        return -1;
    return delayFrames + (rowsDone + 1) * rowFrames;
}

void MeterReadings::read (TavrinQ7AudioProcessor& processor, juce::int64 framesProcessed)
{
    // Row times are given in output time, so the alignment delay is subtracted from the processed
    // frame count.
    emit (processor, (double) (framesProcessed - delayFrames) / sampleRate);
}

void MeterReadings::end (TavrinQ7AudioProcessor& processor, juce::int64 framesProcessed)
{
    if (rowsDone < rowCount)
        emit (processor, (double) std::max<juce::int64> (0, framesProcessed - delayFrames) / sampleRate);
}

void MeterReadings::emit (TavrinQ7AudioProcessor& processor, double timeSeconds)
{
    auto& tp = processor.getTavrinProcessor();
    const auto& readouts = tp.getReadouts();
    MeterRow row;
    row.timeSeconds = timeSeconds;
    row.momentaryLufs = readouts.momentary.load();
    row.shortTermLufs = readouts.shortTerm.load();
    row.longTermLufs = readouts.longTerm.load();
    for (int k = 0; k < kGainReductionMeters; ++k)
        row.gainReductionDb[(size_t) k] = gainToDb (tp.getMeterPeak (k));
    row.freezeGate = tp.freezeGateState.load() != 0 ? 1 : 0;
    row.secondIndicator = readouts.secondFlag.load() != 0 ? 1 : 0;

    raise (summary.maxMomentaryLufs, row.momentaryLufs);
    raise (summary.maxShortTermLufs, row.shortTermLufs);
    summary.finalLongTermLufs = row.longTermLufs;
    // The summary is updated before the listeners run, so a listener sees rows that already
    // include the current one.
    summary.rows = ++rowsDone;

    for (auto& listener : listeners)
        listener (row);
}
} // namespace tavrin::render
