#pragma once

#include "report/RenderResult.h"

#include <optional>
#include <vector>

namespace tavrin::render
{
// The JSON report of one render. Values that cannot be measured (silence, a programme shorter
// than the meter's window) are null.
juce::var reportOf (const RenderResult& result);

// The report of a batch: one entry per input, failed ones with their error.
struct BatchEntry
{
    juce::String input;
    std::optional<RenderResult> result;
    juce::String error;
};
juce::var batchReportOf (const std::vector<BatchEntry>& entries);

// A few lines for stderr.
juce::String summaryOf (const RenderResult& result);
// The same for a stream, which runs one pass with no delivery goal to meet.
juce::String streamSummaryOf (const RenderResult& result);

// Writes JSON to stdout ("-") or, complete or not at all, to a file.
void writeReport (const juce::var& report, const juce::String& path);
} // namespace tavrin::render
