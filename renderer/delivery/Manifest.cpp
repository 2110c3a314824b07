/*
 * Turns a tab-separated manifest, or a list of inputs given with an output folder, into BatchRow
 * records, and lays a row's option cells over the command-line options. A faulty header throws
 * RenderError. A faulty data row is kept with its line number and an error, so parsing carries on
 * and the batch can report that row. Cells that name files are resolved against the manifest's
 * folder. applyOverrides later replays each row's cells through the same option setters the
 * command line uses.
 */
#include "delivery/Manifest.h"

#include "RenderError.h"
#include "cli/OptionTable.h"
#include "output/LossyFormat.h"

namespace tavrin::render
{
namespace
{
// Cells naming files, relative to the manifest's folder.
bool isPathColumn (const juce::String& column)
{
    // Cells in these columns are file paths, so they are resolved against the manifest's folder
    // before they become option values; other cells pass through as written.
    return column == "preset-file" || column == "state";
}

juce::StringArray cellsOf (const juce::String& line)
{
    juce::StringArray cells;
    // No quote characters are given, so every tab splits and no cell can hold a tab.
    cells.addTokens (line, "\t", {});
    return cells;
}

juce::File fileIn (const juce::File& folder, const juce::String& path)
{
    // getChildFile keeps an absolute path as given and resolves a relative one against `folder`.
    return folder.getChildFile (path);
}

// Checks the header; returns where `input` and `output` are.
std::pair<int, int> checkHeader (const juce::StringArray& header)
{
    const auto known = manifestOptionColumns();
    // Each column must be input, output or an option column. indexOf returns the first match, so a
    // column found at an earlier index is a duplicate: in "input\toutput\tinput" the check fails
    // at i = 2.
    for (int i = 0; i < header.size(); ++i)
    {
        const auto& column = header[i];
        if (column != "input" && column != "output" && ! known.contains (column))
            throw RenderError { "manifest line 1: unknown column \"" + column + "\"; known: input, output, "
                                + known.joinIntoString (", ") };
        if (header.indexOf (column) != i)
            throw RenderError { "manifest line 1: column \"" + column + "\" given twice" };
    }
    const int input = header.indexOf ("input"), output = header.indexOf ("output");
    if (input < 0 || output < 0)
        throw RenderError { "manifest line 1: the header needs the columns input and output (tab-separated)" };
    return { input, output };
}

BatchRow rowOf (const juce::StringArray& header, const juce::StringArray& cells, std::pair<int, int> paths,
                int line, const juce::File& folder)
{
    BatchRow row;
    row.line = line;
    // More cells than columns is an error, but fewer is allowed. StringArray's operator[] gives an
    // empty string past the end, so missing trailing cells read as empty.
    if (cells.size() > header.size())
    {
        row.error = row.where() + juce::String (cells.size()) + " cells, but the header names " + juce::String (header.size())
                    + " columns";
        return row;
    }
    const auto input = cells[paths.first], output = cells[paths.second];
    // A row with only an input cell, for example, fails with "no output path".
    if (input.isEmpty() || output.isEmpty())
    {
        row.error = row.where() + "no " + (input.isEmpty() ? "input" : "output") + " path";
        return row;
    }
    row.input = fileIn (folder, input);
    row.output = fileIn (folder, output);
    // Only non-empty option cells become overrides, kept in column order. An empty cell leaves the
    // command line's value for that option.
    for (int i = 0; i < cells.size(); ++i)
        if (i != paths.first && i != paths.second && cells[i].isNotEmpty())
            row.overrides.emplace_back (header[i], isPathColumn (header[i]) ? fileIn (folder, cells[i]).getFullPathName() : cells[i]);
    return row;
}

juce::File batchOutputFor (const juce::File& input, const juce::File& folder, const juce::String& format)
{
    // With a format, the output takes the input's base name plus that extension. Without one, WAV,
    // AIFF and FLAC inputs keep their own name, compared lower-cased so ".WAV" counts, and any
    // other input becomes .wav: "talk.mp3" gives "talk.wav".
    if (format.isNotEmpty())
        return folder.getChildFile (input.getFileNameWithoutExtension() + "." + format);
    const auto ext = input.getFileExtension().toLowerCase();
    const bool writable = ext == ".wav" || ext == ".aiff" || ext == ".aif" || ext == ".flac";
    return folder.getChildFile (writable ? input.getFileName() : input.getFileNameWithoutExtension() + ".wav");
}
} // namespace

juce::String BatchRow::where() const
{
    return line > 0 ? "manifest line " + juce::String (line) + ": " : juce::String();
}

juce::StringArray manifestOptionColumns()
{
    // These names double as option names: applyOverrides prefixes "--" and looks each one up in
    // the option table.
    return { "target", "ceiling", "bitrate", "bits", "preset", "preset-file", "state", "stream", "block" };
}

std::vector<BatchRow> parseManifest (const juce::String& text, const juce::File& folder)
{
    juce::StringArray lines;
    lines.addLines (text);
    // Empty text or a blank first line is rejected, rather than read as a header with no columns.
    if (lines.isEmpty() || lines[0].trim().isEmpty())
        throw RenderError { "manifest line 1: expected a header naming the columns input and output" };
    const auto header = cellsOf (lines[0]);
    const auto paths = checkHeader (header);
    std::vector<BatchRow> rows;
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].trim().isNotEmpty())
            rows.push_back (rowOf (header, cellsOf (lines[i]), paths, i + 1, folder));
    return rows;
}

std::vector<BatchRow> readManifest (const juce::File& manifest)
{
    if (! manifest.existsAsFile())
        throw RenderError { "manifest not found: " + manifest.getFullPathName() };
    juce::MemoryBlock bytes;
    if (! manifest.loadFileAsData (bytes))
        throw RenderError { "cannot read the manifest " + manifest.getFullPathName() };
    // The bytes are checked as UTF-8 before conversion, so a binary or otherwise encoded file
    // fails with this message instead of producing garbled cells.
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()))
        throw RenderError { "the manifest is not UTF-8 text: " + manifest.getFullPathName() };
    return parseManifest (bytes.toString(), manifest.getParentDirectory());
}

std::vector<BatchRow> rowsForInputs (const juce::StringArray& inputs, const juce::File& folder, const juce::String& format)
{
    std::vector<BatchRow> rows;
    for (const auto& path : inputs)
    {
        BatchRow row;
        // Command-line inputs are relative to the working directory, not to the output folder, and
        // their line stays 0.
        row.input = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        row.output = batchOutputFor (row.input, folder, format);
        rows.push_back (std::move (row));
    }
    return rows;
}

bool applyOverrides (RenderOptions& options, const BatchRow& row, juce::String& error)
{
    // Records whether this row set its own bitrate, as opposed to inheriting the command line's.
    bool ownBitrate = false;
    for (const auto& [column, value] : row.overrides)
    {
        // A preset cell clears both the preset name and the preset file, and a state cell clears
        // the state file, so the row's choice replaces the command line's instead of being
        // combined with it.
        if (column == "preset" || column == "preset-file")
            options.presets.presetName = options.presets.presetFile = {};
        else if (column == "state")
            options.presets.stateFile = {};
        ownBitrate = ownBitrate || column == "bitrate";
        const auto name = "--" + column;
        // Each cell goes through the setter of the option with the same name, so it accepts
        // exactly what the command line accepts; the setter's message is prefixed with the row and
        // column.
        if (! findOption (name)->set (options, name, value, error))
        {
            error = row.where() + "column " + column + ": " + error;
            return false;
        }
    }
    // For an output that is not lossy, a bitrate from the row itself is an error, while one
    // inherited from the command line is quietly dropped.
    if (lossyFormatFor (row.output) == nullptr && options.bitrateKbps)
    {
        if (ownBitrate)
        {
            error = row.where() + "column bitrate: " + row.output.getFileName() + " is not a lossy output";
            return false;
        }
        options.bitrateKbps.reset(); // the command line's bitrate is for the lossy rows
    }
    // This check runs after all cells are applied, so the clash is caught whether the single-pass
    // flag or the target and ceiling come from the command line or from a cell.
    if (options.singlePass && (options.targetLufs || options.ceilingDbtp))
    {
        error = row.where() + "target and ceiling need delivery passes: drop --single-pass";
        return false;
    }
    return true;
}

} // namespace tavrin::render
