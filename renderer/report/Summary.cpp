/*
 * Builds the tab-separated batch summary from per-file reports. rowsFromSidecars finds sidecar
 * files under the given folders and turns each into a SummaryRow. summaryTsv writes one line per
 * row through cellsOf, whose cells follow kColumns, then a totals line built from countOf and the
 * summed passes and seconds. A row holds either a report, where a missing or null value gives an
 * empty cell, or an error, which marks the row failed.
 */
#include "report/Summary.h"

#include "RenderError.h"
#include "delivery/Sidecar.h"
#include "output/OutputPaths.h"

#include <cstring>

namespace tavrin::render
{
namespace
{
// cellsOf must return its cells in this order, since summaryTsv reads passes and seconds from
// positions 12 and 13.
const char* const kColumns[] = { "input", "output", "input_lufs", "input_dbtp", "input_lra", "output_lufs", "output_dbtp",
                                 "output_lra", "target_lufs", "ceiling_dbtp", "met", "why_not", "passes", "seconds" };

// Empty when the figure could not be measured (null in the report).
juce::String figure (const juce::var& v, int decimals = 2)
{
    // Only numbers are formatted: with two decimals -23.456 becomes "-23.46", while null, void or
    // text gives an empty cell.
    return v.isInt() || v.isInt64() || v.isDouble() ? juce::String ((double) v, decimals) : juce::String();
}

// Tabs and line breaks in a cell would break the table.
juce::String cell (const juce::String& text)
{
    // Each tab, CR or LF becomes one space, so a row keeps exactly one tab between columns.
    return text.replaceCharacters ("\t\r\n", "   ");
}

bool met (const SummaryRow& row)
{
    // A row with an error never counts as met, whatever its report holds.
    return row.error.isEmpty() && (bool) row.report["delivery"]["met"];
}

juce::StringArray cellsOf (const SummaryRow& row)
{
    const juce::String none;
    if (row.error.isNotEmpty())
        return { cell (row.input), cell (row.output), none, none, none, none, none, none, none, none, "failed", cell (row.error), none, none };
    const auto& r = row.report;
    const auto& d = r["delivery"];
    // getArray() is null when passes is absent or not an array, which shows as 0 passes.
    const auto* passes = d["passes"].getArray();
    return { cell (row.input), cell (row.output),
             figure (r["input"]["integratedLufs"]), figure (r["input"]["truePeakDbtp"]), figure (r["input"]["loudnessRangeLu"]),
             figure (r["output"]["integratedLufs"]), figure (r["output"]["truePeakDbtp"]), figure (r["output"]["loudnessRangeLu"]),
             figure (d["targetLufs"]), figure (d["ceilingDbtp"]),
             met (row) ? "yes" : "no", met (row) ? juce::String() : cell (d["reason"].toString()),
             juce::String (passes != nullptr ? passes->size() : 0), figure (r["processingSeconds"], 3) };
}

SummaryRow rowOfSidecar (const juce::File& file)
{
    const auto sidecar = readSidecar (file);
    // Stripping kSidecarSuffix from the sidecar's path gives the path the row names as its output.
    const auto output = file.getFullPathName().dropLastCharacters ((int) std::strlen (kSidecarSuffix));
    if (! sidecar.isObject())
        return { {}, output, {}, "unreadable sidecar " + file.getFullPathName() };
    SummaryRow row { sidecar["input"]["file"].toString(), output, sidecar["report"], sidecar["error"].toString() };
    // A sidecar with neither an error nor a report object counts as failed rather than as not met.
    if (row.error.isEmpty() && ! row.report.isObject())
        row.error = "sidecar without a report: " + file.getFullPathName();
    return row;
}
} // namespace

SummaryCounts countOf (const std::vector<SummaryRow>& rows)
{
    SummaryCounts counts;
    for (const auto& row : rows)
    {
        // Each row adds to files and to exactly one of failed, met or notMet, so files equals
        // their sum.
        ++counts.files;
        if (row.error.isNotEmpty())
            ++counts.failed;
        else if (met (row))
            ++counts.met;
        else
            ++counts.notMet;
    }
    return counts;
}

juce::String summaryTsv (const std::vector<SummaryRow>& rows)
{
    juce::StringArray header (kColumns, (int) std::size (kColumns));
    juce::String text = header.joinIntoString ("\t") + "\n";
    int passes = 0;
    double seconds = 0.0;
    for (const auto& row : rows)
    {
        const auto cells = cellsOf (row);
        // Failed rows have empty passes and seconds cells, which read as 0; rows with 2 and 3
        // passes plus one failure total 5.
        passes += cells[12].getIntValue();
        seconds += cells[13].getDoubleValue();
        text << cells.joinIntoString ("\t") << "\n";
    }
    const auto counts = countOf (rows);
    const juce::String none;
    juce::StringArray total { "total", juce::String (counts.files) + " files", none, none, none, none, none, none, none, none,
                              juce::String (counts.met) + " met",
                              juce::String (counts.notMet) + " not met, " + juce::String (counts.failed) + " failed",
                              juce::String (passes), juce::String (seconds, 3) };
    return text + total.joinIntoString ("\t") + "\n";
}

std::vector<SummaryRow> rowsFromSidecars (const juce::StringArray& folders)
{
    juce::Array<juce::File> files;
    for (const auto& path : folders)
    {
        const auto folder = resolvePath (path);
        // A missing folder throws before any row is built, so the whole summary fails.
        if (! folder.isDirectory())
            throw RenderError { "folder does not exist: " + folder.getFullPathName() };
        files.addArray (folder.findChildFiles (juce::File::findFiles, true, juce::String ("*") + kSidecarSuffix));
    }
    // Sorting by full path keeps the table order independent of how the file system lists files.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName() < b.getFullPathName();
    });
    std::vector<SummaryRow> rows;
    for (const auto& file : files)
        if (! file.getFileName().startsWith ("."))
            rows.push_back (rowOfSidecar (file));
    return rows;
}
} // namespace tavrin::render
