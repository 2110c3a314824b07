#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tavrin::render
{
// One file of a batch summary: its report (as --report writes it), or the error that stopped it.
struct SummaryRow
{
    juce::String input, output;
    juce::var report;
    juce::String error;
};

// A tab-separated table with a header: one row per file (loudness, true peak and range of input
// and output, target and ceiling, met or why not, passes, seconds), then a line "total" with
// the count of files, how many met, and how many did not or failed.
juce::String summaryTsv (const std::vector<SummaryRow>& rows);

// Counts for the exit status.
struct SummaryCounts
{
    int files = 0, met = 0, notMet = 0, failed = 0;
};
SummaryCounts countOf (const std::vector<SummaryRow>& rows);

// The rows of the sidecars (NAME.tavrinq7s.json) under the folders, in path order. Throws
// RenderError for a folder that does not exist; an unreadable sidecar is a failed row.
std::vector<SummaryRow> rowsFromSidecars (const juce::StringArray& folders);
} // namespace tavrin::render
