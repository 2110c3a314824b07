/*
 * Turns a RenderResult into a report tree of juce::var objects and into console summaries.
 * `reportOf` assembles the input, output, delivery, readouts and settings sections, and
 * `batchReportOf` wraps several reports along with the errors of failed files. `appendJson` prints
 * any such tree with numbers only as long as needed. `writeReport` sends it either to standard
 * output or through a PendingFile committed after writing, while `summaryOf` and `streamSummaryOf`
 * give short text from the same result.
 */
#include "report/Report.h"

#include "output/OutputPaths.h"
#include "output/PendingFile.h"
#include "RenderError.h"
#include "processor/DecimalText.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace tavrin::render
{
namespace
{
// Rounded for reading; null when not finite.
juce::var measured (double value, int decimals = 2)
{
    // NaN from a failed measurement and minus infinity from a silent peak both become a void var,
    // which is printed as null.
    if (! std::isfinite (value))
        return {};
    return roundForText (value, decimals);
}

juce::var loudnessOf (const LoudnessStats& s)
{
    // DynamicObject is reference-counted, and the returned var takes ownership of it.
    auto* o = new juce::DynamicObject();
    o->setProperty ("integratedLufs", measured (s.integratedLufs));
    o->setProperty ("loudnessRangeLu", measured (s.loudnessRangeLu));
    o->setProperty ("truePeakDbtp", measured (s.truePeakDbtp));
    o->setProperty ("samplePeakDbfs", measured (s.samplePeakDbfs));
    return o;
}

juce::String numberText (double value)
{
    // Printed to six decimals, then trailing zeros and a bare dot are stripped: -0.500000 becomes
    // -0.5 and 3.000000 becomes 3. A tiny negative prints as "-0", which is shown as "0".
    auto text = juce::String (value, 6);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

// JSON with numbers as short as their value needs (the framework's writer prints every double
// with full precision).
void appendJson (juce::String& out, const juce::var& v, int indent)
{
    const auto pad = [] (int n) { return juce::String::repeatedString (" ", n); };
    if (auto* object = v.getDynamicObject())
    {
        const auto& properties = object->getProperties();
        out << "{";
        for (int i = 0; i < properties.size(); ++i)
        {
            // Keys are escaped through the framework's JSON string writer and come out in
            // insertion order, so the report keeps the order in which properties were set.
            out << (i == 0 ? "\n" : ",\n") << pad (indent + 2)
                << juce::JSON::toString (properties.getName (i).toString()) << ": ";
            appendJson (out, properties.getValueAt (i), indent + 2);
        }
        // An empty object stays on one line as {}; the same holds for arrays below.
        out << (properties.isEmpty() ? "}" : "\n" + pad (indent) + "}");
    }
    else if (auto* array = v.getArray())
    {
        out << "[";
        for (int i = 0; i < array->size(); ++i)
        {
            out << (i == 0 ? "\n" : ",\n") << pad (indent + 2);
            appendJson (out, array->getReference (i), indent + 2);
        }
        out << (array->isEmpty() ? "]" : "\n" + pad (indent) + "]");
    }
    else if (v.isDouble())
        out << (std::isfinite ((double) v) ? numberText ((double) v) : juce::String ("null"));
    else
        out << juce::JSON::toString (v);
}

juce::String lufsText (double value, const char* unit)
{
    // Shown to 0.1 with its unit; anything not finite, such as silence, shows as "-".
    return std::isfinite (value) ? juce::String (value, 1) + " " + unit : juce::String ("-");
}

juce::var encodingOf (const RenderResult& r)
{
    // The whole section is null for outputs that are not lossy.
    if (! r.encoding.isLossy())
        return {};
    auto* o = new juce::DynamicObject();
    o->setProperty ("codec", r.encoding.format->name);
    o->setProperty ("bitrateKbps", r.encoding.kbps);
    o->setProperty ("sampleRateHz", r.encoding.sampleRate);
    o->setProperty ("beforeEncoding", loudnessOf (r.beforeEncoding));
    return o;
}

// The output's format for the summary: "24-bit", "MP3 192 kbps".
juce::String formatText (const RenderResult& r)
{
    if (! r.encoding.isLossy())
        return r.outputFormat.describe() + (r.dithered ? " dithered" : "");
    auto text = r.encoding.describe();
    // The rate is named only when the encoder runs at a rate other than the input's.
    if (r.encoding.sampleRate != r.sampleRate)
        text << " at " << juce::String (r.encoding.sampleRate, 0) << " Hz";
    return text;
}

// One line suggesting the "CODEC" choice for a lossy output when it is off; empty otherwise.
juce::String codecHint (const RenderResult& r)
{
    // A missing CODEC parameter counts as 0, or Off, so the hint also appears when the preset has
    // no such parameter.
    if (! r.encoding.isLossy() || r.settings.valueOf ("CODEC", 0.0f) != 0.0f)
        return {};
    const int choice = matchingCodecChoice (*r.encoding.format, r.encoding.kbps);
    return "  hint: CODEC is Off; for " + juce::String (r.encoding.format->name) + " delivery try \""
           + codecChoiceName (choice) + "\" (--set CODEC=" + juce::String (choice) + ")\n";
}

// "  standard: EBU R 128 s1 (...); short-term max -19.2 LUFS: holds"; empty without a standard.
juce::String standardLine (const DeliveryOutcome& d)
{
    if (d.standard == nullptr)
        return {};
    auto line = "  standard: " + standardText (d);
    // Only standards with a short-term maximum get this clause.
    if (d.standard->maxShortTermLufs)
        line << "; short-term max " << lufsText (d.maxShortTermLufs, "LUFS") << (d.shortTermHolds() ? ": holds" : ": over its maximum");
    return line + "\n";
}

juce::var deliveryOf (const DeliveryOutcome& d, const Encoding& encoding)
{
    juce::Array<juce::var> passes;
    for (const auto& p : d.passes)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("loudnessTrimDb", measured (p.loudnessTrimDb, 3));
        o->setProperty ("ceilingTrimDb", measured (p.ceilingTrimDb, 3));
        o->setProperty ("integratedLufs", measured (p.integratedLufs));
        o->setProperty ("truePeakDbtp", measured (p.truePeakDbtp));
        o->setProperty ("speculative", p.speculative);
        passes.add (o);
    }
    auto* o = new juce::DynamicObject();
    o->setProperty ("standard", d.standard != nullptr ? juce::var (d.standard->title) : juce::var());
    o->setProperty ("targetLufs", measured (d.goal.targetLufs));
    o->setProperty ("ceilingDbtp", measured (d.goal.ceilingDbtp));
    // The override flags mean something only relative to a standard, so they are written only when
    // there is one.
    if (d.standard != nullptr)
    {
        o->setProperty ("targetOverridden", d.targetOverridden);
        o->setProperty ("ceilingOverridden", d.ceilingOverridden);
    }
    if (d.standard != nullptr && d.standard->maxShortTermLufs)
    {
        o->setProperty ("maxShortTermLimitLufs", measured (*d.standard->maxShortTermLufs));
        o->setProperty ("maxShortTermLufs", measured (d.maxShortTermLufs, 1));
        o->setProperty ("shortTermHolds", d.shortTermHolds());
    }
    o->setProperty ("singlePass", d.singlePass);
    o->setProperty ("met", d.met);
    o->setProperty ("reason", d.met ? juce::var() : juce::var (d.reason));
    o->setProperty ("reachableLufs", d.reachableLufs ? measured (*d.reachableLufs) : juce::var());
    // `deliveredPass` counts from zero; the report counts passes from one.
    o->setProperty ("deliveredPass", (int) d.deliveredPass + 1);
    o->setProperty ("finalGainDb", measured (d.finalGainDb, 3));
    o->setProperty ("measuredAfterEncoding", encoding.isLossy() ? juce::var (encoding.describe()) : juce::var());
    o->setProperty ("passes", passes);
    o->setProperty ("wallSeconds", measured (d.wallSeconds, 3));
    return o;
}
} // namespace

juce::var reportOf (const RenderResult& r)
{
    auto inputVar = loudnessOf (r.input);
    // Properties added through this pointer change the object the var holds, so `inputVar` carries
    // them into the report.
    auto* input = inputVar.getDynamicObject();
    input->setProperty ("file", r.inputName);
    input->setProperty ("format", r.inputFormat);

    auto outputVar = loudnessOf (r.output);
    auto* output = outputVar.getDynamicObject();
    output->setProperty ("file", r.outputFile.getFullPathName());
    output->setProperty ("sampleFormat", r.encoding.isLossy() ? r.encoding.describe() : r.outputFormat.describe());
    output->setProperty ("dithered", r.dithered);
    output->setProperty ("encoding", encodingOf (r));

    auto* readouts = new juce::DynamicObject();
    readouts->setProperty ("finalLongTermLufs", measured (r.readouts.finalLongTermLufs, 1));
    readouts->setProperty ("maxMomentaryLufs", measured (r.readouts.maxMomentaryLufs, 1));
    readouts->setProperty ("maxShortTermLufs", measured (r.readouts.maxShortTermLufs, 1));

    auto* parameters = new juce::DynamicObject();
    // One property per parameter id, each rounded to three decimals.
    for (const auto& [id, value] : r.settings.parameters)
        parameters->setProperty (id, measured (value, 3));

    auto* settings = new juce::DynamicObject();
    settings->setProperty ("preset", r.settings.preset);
    settings->setProperty ("parameters", parameters);
    settings->setProperty ("processingRateHz", r.processingRate);
    // True whenever processing ran at a rate other than the input's.
    settings->setProperty ("resampled", r.processingRate != r.sampleRate);
    settings->setProperty ("aligned", r.aligned);
    settings->setProperty ("alignmentSamples", r.alignmentFrames);
    settings->setProperty ("blockSize", r.blockSize);

    auto* report = new juce::DynamicObject();
    report->setProperty ("input", inputVar);
    report->setProperty ("output", outputVar);
    report->setProperty ("delivery", deliveryOf (r.delivery, r.encoding));
    report->setProperty ("readouts", readouts);
    report->setProperty ("settings", settings);
    report->setProperty ("sampleRateHz", r.sampleRate);
    report->setProperty ("channels", r.channels);
    report->setProperty ("frames", r.frames);
    report->setProperty ("durationSeconds", measured (r.durationSeconds(), 3));
    report->setProperty ("processingSeconds", measured (r.wallSeconds, 3));
    report->setProperty ("speedTimesRealTime", measured (r.speed(), 1));
    return report;
}

juce::var batchReportOf (const std::vector<BatchEntry>& entries)
{
    juce::Array<juce::var> files;
    int failed = 0;
    for (const auto& e : entries)
    {
        // A failed file keeps only its input name and error, and adds to the `failed` count.
        if (e.result)
            files.add (reportOf (*e.result));
        else
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("input", e.input);
            o->setProperty ("error", e.error);
            files.add (o);
            ++failed;
        }
    }
    auto* report = new juce::DynamicObject();
    report->setProperty ("files", files);
    report->setProperty ("failed", failed);
    return report;
}

namespace
{
// "stereo, 44100 Hz via 48000 Hz, 24-bit"
juce::String layoutText (const RenderResult& r)
{
    juce::String text;
    text << (r.channels == 1 ? "mono" : "stereo") << ", " << juce::String (r.sampleRate, 0) << " Hz";
    if (r.processingRate != r.sampleRate)
        text << " via " << juce::String (r.processingRate, 0) << " Hz";
    return text << ", " << formatText (r);
}

juce::String loudnessLine (const char* name, const LoudnessStats& s)
{
    return juce::String ("  ") + name + lufsText (s.integratedLufs, "LUFS") + ", range " + lufsText (s.loudnessRangeLu, "LU")
           + ", true peak " + lufsText (s.truePeakDbtp, "dBTP") + "\n";
}

// "3 passes (1-2 side by side, pass 2 written), final gain -0.51 dB"
juce::String passesText (const DeliveryOutcome& d)
{
    const auto passes = d.passes.size();
    // Speculative passes are the ones run side by side. The note appears only when there were more
    // than one; with 3 passes, 2 speculative and `deliveredPass` 1, the text reads "3 passes (1-2
    // side by side, pass 2 written)".
    const auto sideBySide = (size_t) std::count_if (d.passes.begin(), d.passes.end(), [] (const DeliveryPass& p) { return p.speculative; });
    juce::StringArray notes;
    if (sideBySide > 1)
        notes.add ("1-" + juce::String ((int) sideBySide) + " side by side");
    // Named only when the written pass is not the last one run.
    if (d.deliveredPass + 1 < passes)
        notes.add ("pass " + juce::String ((int) d.deliveredPass + 1) + " written");
    auto text = juce::String ((int) passes) + (passes == 1 ? " pass" : " passes");
    if (! notes.isEmpty())
        text << " (" << notes.joinIntoString (", ") << ")";
    // A final gain of exactly 0 dB is left out.
    if (d.finalGainDb != 0.0)
        text << ", final gain " << juce::String (d.finalGainDb, 2) << " dB";
    return text;
}
} // namespace

juce::String summaryOf (const RenderResult& r)
{
    juce::String text;
    text << "wrote " << r.outputFile.getFullPathName() << " (" << layoutText (r) << ", "
         << juce::String (r.durationSeconds(), 2) << " s, " << juce::String (r.speed(), 1) << "x real time)\n"
         << loudnessLine ("input:  ", r.input);
    const auto& d = r.delivery;
    text << "  output: " << lufsText (r.output.integratedLufs, "LUFS") << " (target " << juce::String (d.goal.targetLufs, 1)
         << "), " << lufsText (r.output.truePeakDbtp, "dBTP") << " (ceiling " << juce::String (d.goal.ceilingDbtp, 1)
         << "), " << passesText (d) << ", range " << lufsText (r.output.loudnessRangeLu, "LU")
         << (r.encoding.isLossy() ? ", measured decoded after " + r.encoding.describe() : juce::String()) << "\n"
         << standardLine (d) << codecHint (r);
    return text;
}

juce::String streamSummaryOf (const RenderResult& r)
{
    return "streamed " + juce::String (r.durationSeconds(), 1) + " s (" + layoutText (r) + "), processing at "
           + juce::String (r.speed(), 1) + "x real time\n"
           + "  one pass, as the plug-in: delivery passes cannot run on a stream\n"
           + loudnessLine ("input:  ", r.input) + loudnessLine ("output: ", r.output);
}

void writeReport (const juce::var& report, const juce::String& path)
{
    juce::String json;
    appendJson (json, report, 0);
    json << "\n";
    // A path of "-" sends the report to standard output instead of a file.
    if (path == "-")
    {
        std::cout << json << std::flush;
        return;
    }
    // The report is written to a PendingFile and appears at the resolved path on `commit()`.
    PendingFile file (resolvePath (path), "report");
    file.stream() << json;
    file.commit();
}
} // namespace tavrin::render
