#pragma once

#include "MeterReadings.h"
#include "PendingFile.h"

namespace tavrin::render
{
// The meter rows as CSV: a header line, then one line per meter window (100 ms), its time to the
// microsecond. Non-finite loudness (before the meter's first window is full) is written as -inf.
class MeterLog
{
public:
    explicit MeterLog (const juce::File& target);

    void write (const MeterRow& row);
    void commit() { file.commit(); }

private:
    PendingFile file;
};
} // namespace tavrin::render
