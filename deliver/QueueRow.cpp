/*
 * Draws one job of the queue as a two-line row: name and status on top, and below them the
 * duration with either a progress bar or the result's figures. refresh samples the job's atomics
 * into a Shown snapshot and repaints only when that changes. paint and the text helpers read the
 * snapshot rather than the live atomics, so one frame shows one consistent state. The cancel
 * button and a click on the row report to the owner through onCancel and onSelect.
 */
#include "deliver/QueueRow.h"

#include "gui/OlventColours.h"
#include "gui/OlventFonts.h"

#include <cmath>

namespace tavrin::deliver
{
namespace
{
const juce::Colour kMet { 0xff69db7c };
const juce::Colour kNotMet = olventColours::orange;
const juce::Colour kFailed { 0xffff6b6b };

juce::String lufs (double v, const char* unit)
{
    // A non-finite measurement shows as "-" instead of a number.
    return std::isfinite (v) ? juce::String (v, 1) + unit : juce::String ("-");
}

juce::String durationText (double seconds)
{
    // A negative duration means it is not known yet and shows nothing; 125.4 s shows "2:05".
    if (seconds < 0.0)
        return {};
    const auto total = (int) std::lround (seconds);
    return juce::String (total / 60) + ":" + juce::String (total % 60).paddedLeft ('0', 2);
}
} // namespace

QueueRow::QueueRow (JobPtr j) : job (std::move (j))
{
    addAndMakeVisible (cancelButton);
    cancelButton.onClick = [this] {
        if (onCancel)
            onCancel (*job);
    };
    refresh();
}

void QueueRow::refresh()
{
    Shown now;
    now.state = job->state.load (std::memory_order_acquire);
    now.pass = job->pass.load (std::memory_order_relaxed);
    // Rounded to tenths of a percent, so tiny progress does not repaint on every tick: 0.4567
    // gives 457, which shows as "45%".
    now.permille = (int) std::lround (1000.0f * juce::jlimit (0.0f, 1.0f, job->passFraction.load (std::memory_order_relaxed)));
    now.duration = job->durationSeconds.load (std::memory_order_relaxed);
    const bool finished = job->isFinished();
    // Set on every refresh, ahead of the early return, because the button's visibility is not part
    // of the snapshot.
    cancelButton.setVisible (! finished);
    if (now == shown)
        return;
    shown = now;
    repaint();
}

void QueueRow::setSelected (bool s)
{
    if (s != selected)
    {
        selected = s;
        repaint();
    }
}

juce::String QueueRow::statusText() const
{
    switch (shown.state)
    {
        case JobState::waiting: return "Waiting";
        // A running job before its first pass is still opening its input.
        case JobState::running: return shown.pass > 0 ? "Pass " + juce::String (shown.pass) : juce::String ("Opening");
        case JobState::failed: return "Failed";
        case JobState::cancelled: return "Cancelled";
        case JobState::done: break;
    }
    // Only a done job reaches this point, and its result is set, since the worker writes it before
    // the state.
    if (job->met())
        return "Met";
    const auto reason = job->result->delivery.reason;
    return reason.isEmpty() ? juce::String ("Not met") : "Not met: " + reason;
}

juce::String QueueRow::detailText() const
{
    if (shown.state == JobState::failed || shown.state == JobState::cancelled)
        return job->errorText();
    if (shown.state != JobState::done)
        return {};
    const auto& r = *job->result;
    const auto passes = (int) r.delivery.passes.size();
    return "In " + lufs (r.input.integratedLufs, " LUFS") + "   Out " + lufs (r.output.integratedLufs, " LUFS") + "   "
           + lufs (r.output.truePeakDbtp, " dBTP") + "   Range " + lufs (r.output.loudnessRangeLu, " LU") + "   "
           + juce::String (passes) + (passes == 1 ? " pass" : " passes");
}

juce::Colour QueueRow::statusColour() const
{
    switch (shown.state)
    {
        case JobState::done: return job->met() ? kMet : kNotMet;
        case JobState::failed: return kFailed;
        case JobState::running: return olventColours::blue.withAlpha (1.0f);
        case JobState::waiting:
        case JobState::cancelled: break;
    }
    return olventColours::brightGrey;
}

void QueueRow::paint (juce::Graphics& g)
{
    g.fillAll (selected ? olventColours::blueGrey : olventColours::lightBlack);
    g.setColour (olventColours::darkGrey);
    g.fillRect (getLocalBounds().removeFromBottom (2));

    auto area = getLocalBounds().reduced (12, 7);
    // The text area gives way to the button only while the button is visible.
    if (cancelButton.isVisible())
        area.removeFromRight (cancelButton.getWidth() + 10);
    auto top = area.removeFromTop (area.getHeight() / 2);
    auto bottom = area;

    g.setFont (robotoFont (15.0f));
    g.setColour (juce::Colours::white);
    // The name takes the first two fifths of the top line, and the status fills the rest.
    g.drawText (job->input.getFileName(), top.removeFromLeft (top.getWidth() * 2 / 5), juce::Justification::centredLeft, true);
    g.setColour (statusColour());
    g.drawText (statusText(), top, juce::Justification::centredLeft, true);

    g.setFont (robotoFont (13.0f));
    g.setColour (olventColours::brightGrey);
    g.drawText (durationText (shown.duration), bottom.removeFromLeft (60), juce::Justification::centredLeft);
    bottom.removeFromLeft (bottom.getWidth() * 2 / 5 - 60);
    // A waiting job shows an empty track and a running one shows its fill. Finished jobs show
    // their figures or their error instead.
    if (shown.state == JobState::waiting || shown.state == JobState::running)
        paintProgress (g, bottom.withSizeKeepingCentre (bottom.getWidth(), 14));
    else
    {
        g.setColour (shown.state == JobState::failed ? kFailed : olventColours::brightGrey);
        g.drawText (detailText(), bottom, juce::Justification::centredLeft, true);
    }
}

void QueueRow::paintProgress (juce::Graphics& g, juce::Rectangle<int> bar) const
{
    g.setColour (olventColours::darkGrey);
    g.fillRoundedRectangle (bar.toFloat(), 3.0f);
    if (shown.state != JobState::running)
        return;
    g.setColour (olventColours::blue);
    // The fill width uses integer arithmetic: 457 permille of a 200 px bar fills 91 px.
    g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * shown.permille / 1000).toFloat(), 3.0f);
    g.setColour (juce::Colours::white);
    g.setFont (robotoFont (11.0f));
    g.drawText (juce::String (shown.permille / 10) + "%", bar, juce::Justification::centred);
}

void QueueRow::resized()
{
    // The button sits in the rightmost 86 px, inset 8 px horizontally and 14 px vertically.
    cancelButton.setBounds (getLocalBounds().removeFromRight (86).reduced (8, 14));
}

void QueueRow::mouseDown (const juce::MouseEvent&)
{
    if (onSelect)
        onSelect (*this);
}
} // namespace tavrin::deliver
