/*
 * Writes meter rows as CSV to one of two sinks: a PendingFile whose contents appear at `commit()`,
 * or a file opened in place and flushed after each row. The constructor writes an optional note
 * line and the header. `write()` adds one line per row, and `commit()` finishes whichever mode is
 * in use.
 */
#include "report/MeterLog.h"

#include "RenderError.h"
#include "processor/DecimalText.h"

#include <cmath>

namespace tavrin::render
{
namespace
{
juce::String number (double value, int decimals)
{
    // NaN and the infinities get fixed text, so `decimalText` only ever receives finite values.
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";
    return decimalText (value, decimals);
}

std::unique_ptr<juce::FileOutputStream> openLive (const juce::File& target)
{
    auto out = std::make_unique<juce::FileOutputStream> (target);
    // juce::FileOutputStream appends to an existing file, so it is rewound and truncated to
    // replace the old log.
    if (out->failedToOpen() || ! out->setPosition (0) || out->truncate().failed())
        throw RenderError { "cannot write the meter log " + target.getFullPathName() };
    return out;
}
} // namespace

MeterLog::MeterLog (const juce::File& target, Mode mode, const juce::String& note)
    : pending (mode == Mode::pending ? std::make_unique<PendingFile> (target, "meter log") : nullptr),
      live (mode == Mode::live ? openLive (target) : nullptr),
      stream (pending ? pending->stream() : *live)
{
    if (note.isNotEmpty())
        stream << "# standard: " << note << "\n";
    stream << MeterReadings::columnNames().joinIntoString (",") << "\n";
    stream.flush();
}

void MeterLog::commit()
{
    if (pending)
        pending->commit();
    else
        live->flush();
}

void MeterLog::write (const MeterRow& row)
{
    juce::String line;
    line << number (row.timeSeconds, 6) << "," << number (row.momentaryLufs, 1) << ","
         << number (row.shortTermLufs, 1) << "," << number (row.longTermLufs, 1);
    for (const float db : row.gainReductionDb)
        line << "," << number (db, 2);
    // Loudness is written to 0.1 and gain reduction to 0.01 dB. The last two fields are written as
    // they are.
    line << "," << row.freezeGate << "," << row.secondIndicator << "\n";
    stream << line;
    if (live)
        stream.flush();
}
} // namespace tavrin::render
