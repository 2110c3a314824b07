#pragma once

#include "chain/MeterReadings.h"
#include "output/PendingFile.h"

namespace tavrin::render
{
// The meter rows as CSV: a header line, then one line per meter window (100 ms), its time to the
// microsecond. Non-finite loudness (before the meter's first window is full) is written as -inf.
class MeterLog
{
public:
    // Pending: the log appears whole at commit(). Live (a stream): written in place, each row
    // flushed as it comes, so that a dashboard can follow it.
    enum class Mode
    {
        pending,
        live
    };

    // `note`, when not empty, goes above the header as a "# " comment line.
    explicit MeterLog (const juce::File& target, Mode mode = Mode::pending, const juce::String& note = {});

    void write (const MeterRow& row);
    void commit();

private:
    std::unique_ptr<PendingFile> pending;
    std::unique_ptr<juce::FileOutputStream> live;
    juce::OutputStream& stream;
};
} // namespace tavrin::render
