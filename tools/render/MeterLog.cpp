/*
 * Writes meter rows as CSV lines through a PendingFile, starting with a header from
 * MeterReadings::columnNames.
 */
#include "MeterLog.h"

#include "processor/DecimalText.h"

#include <cmath>

namespace tavrin::render
{
namespace
{
juce::String number (double value, int decimals)
{
    // NaN and infinities are spelled out as text, so every column keeps a value and finite numbers
    // go through decimalText.
    if (std::isnan (value))
        return "nan";
    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";
    return decimalText (value, decimals);
}
} // namespace

MeterLog::MeterLog (const juce::File& target) : file (target, "meter log")
{
    file.stream() << MeterReadings::columnNames().joinIntoString (",") << "\n";
}

void MeterLog::write (const MeterRow& row)
{
    juce::String line;
    // Time uses 6 decimals (microseconds); loudness uses 1 decimal and gain reduction uses 2.
    line << number (row.timeSeconds, 6) << "," << number (row.momentaryLufs, 1) << ","
         << number (row.shortTermLufs, 1) << "," << number (row.longTermLufs, 1);
    for (const float db : row.gainReductionDb)
        line << "," << number (db, 2);
    // Both flags are already 0 or 1, so they are written as plain integers.
    line << "," << row.freezeGate << "," << row.secondIndicator << "\n";
    file.stream() << line;
}
} // namespace tavrin::render
