/*
 * Shows one delivered job: a bar across the top with the output path and two buttons, and the
 * job's loudness plot filling the rest. show swaps the job and shows the buttons only when there
 * is one. paint draws a hint instead when the job has no result or no plot. Saving the report
 * opens an asynchronous chooser held in a member, and a failed write is reported through showError
 * as an alert.
 */
#include "deliver/ResultView.h"

#include "RenderError.h"
#include "gui/OlventColours.h"
#include "gui/OlventFonts.h"
#include "report/LoudnessPlot.h"
#include "report/Report.h"

namespace tavrin::deliver
{
namespace
{
constexpr int kBarHeight = 36;
} // namespace

void showError (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

ResultView::ResultView()
{
    addChildComponent (revealButton);
    addChildComponent (saveReportButton);
    revealButton.onClick = [this] {
        if (job != nullptr)
            job->output.revealToUser();
    };
    saveReportButton.onClick = [this] { saveReport(); };
}

void ResultView::show (JobPtr j)
{
    // Showing the same job again does nothing, so repeated calls with an unchanged selection cost
    // no repaint.
    if (j == job)
        return;
    job = std::move (j);
    revealButton.setVisible (job != nullptr);
    saveReportButton.setVisible (job != nullptr);
    repaint();
}

void ResultView::paint (juce::Graphics& g)
{
    g.fillAll (olventColours::lightBlack);
    auto area = getLocalBounds();
    auto bar = area.removeFromTop (kBarHeight);
    g.setColour (olventColours::blueGrey);
    g.fillRect (bar);
    bar.reduce (12, 0);
    g.setFont (robotoFont (15.0f));
    g.setColour (olventColours::brightGrey);
    if (job == nullptr || job->result == std::nullopt || job->result->plot == nullptr)
    {
        g.drawText ("Select a delivered file to see its loudness over time", getLocalBounds(), juce::Justification::centred);
        return;
    }
    // Keeps the path text clear of both buttons plus 20 pixels; a path too long for what is left
    // ends in an ellipsis.
    bar.removeFromRight (saveReportButton.getWidth() + revealButton.getWidth() + 20);
    g.drawText (job->output.getFullPathName(), bar, juce::Justification::centredLeft, true);
    job->result->plot->draw (g, area.reduced (6, 0).withTrimmedBottom (6));
}

void ResultView::resized()
{
    auto bar = getLocalBounds().removeFromTop (kBarHeight).reduced (8, 5);
    saveReportButton.setBounds (bar.removeFromRight (120));
    bar.removeFromRight (8);
    revealButton.setBounds (bar.removeFromRight (90));
}

void ResultView::saveReport()
{
    if (job == nullptr)
        return;
    const auto suggested = job->output.getSiblingFile (job->output.getFileNameWithoutExtension() + ".json");
    // The chooser lives in a member because launchAsync returns at once, and the dialog needs it
    // alive until the callback runs.
    chooser = std::make_unique<juce::FileChooser> ("Save the report", suggested, "*.json");
    const auto mode = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
    // The report is copied into the callback, so showing a different job meanwhile does not change
    // what gets saved; an empty result file means the dialog was cancelled.
    chooser->launchAsync (mode, [report = job->report] (const juce::FileChooser& fc) {
        const auto file = fc.getResult();
        if (file == juce::File())
            return;
        try
        {
            render::writeReport (report, file.getFullPathName());
        }
        catch (const render::RenderError& e)
        {
            showError ("The report was not saved", e.message);
        }
    });
}
} // namespace tavrin::deliver
