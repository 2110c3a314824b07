/*
 * Runs the delivery window. A queue of input files shows as one QueueRow per job in a scrolling
 * viewport, under a settings bar and buttons to add, deliver, cancel and save a summary. Files
 * added by drag or by chooser enter the queue, and each new job gets a row and a duration probe
 * queued on the prober. Deliver submits the queue with the current settings and session state to
 * the runner. refresh is called after each action and polls job states to update rows, buttons,
 * summary and result view, while the component also runs a 10 Hz timer. DeliverWindow owns the
 * component and passes its close button to onClose.
 */
#include "deliver/DeliverWindow.h"

#include "RenderError.h"
#include "cli/PresetOptions.h"
#include "gui/OlventColours.h"
#include "gui/OlventFonts.h"
#include "input/InputFile.h"
#include "output/PendingFile.h"

namespace tavrin::deliver
{
namespace
{
// Heights in pixels of the button and summary bars, and the timer rate in Hz.
constexpr int kButtonBar = 44;
constexpr int kSummaryBar = 36;
constexpr int kRefreshHz = 10;

// The duration a waiting row shows; a file that cannot be read says why when it is delivered.
void probeDuration (DeliveryJob& job)
{
    try
    {
        const auto input = render::openInput (job.input, -1);
        // A rate of zero or less is skipped, which avoids dividing by it.
        if (const double rate = input.source->getSampleRate(); rate > 0.0)
        {
            double unknown = -1.0;
            // The store happens only while the duration is still −1 (unknown), so a value already
            // set is never overwritten. Example: 480000 frames at 48000 Hz gives 10 s.
            job.durationSeconds.compare_exchange_strong (unknown, (double) input.source->getLengthInFrames() / rate);
        }
    }
    catch (const render::RenderError&)
    {
    }
}
} // namespace

DeliverComponent::DeliverComponent (SettingsStore& s, int workers) : store (s), runner (workers)
{
    // lookAndFeel is a member; the destructor clears it again before the member is destroyed with
    // the component.
    setLookAndFeel (&lookAndFeel);
    // onChange is not yet set here, so restoring the stored choice cannot trigger a save.
    settings.setChoice (store.load());
    settings.onChange = [this] { store.save (settings.getChoice()); };
    for (auto* c : std::initializer_list<juce::Component*> { &settings, &addButton, &deliverButton, &cancelAllButton,
                                                              &viewport, &summaryLabel, &saveSummaryButton, &resultView })
        addAndMakeVisible (c);
    // false: the viewport does not own rowHolder.
    viewport.setViewedComponent (&rowHolder, false);
    // Vertical scroll bar only; rows always take the full visible width.
    viewport.setScrollBarsShown (true, false);
    summaryLabel.setFont (robotoFont (15.0f));
    addButton.onClick = [this] { chooseFiles(); };
    deliverButton.onClick = [this] { deliverAll(); };
    cancelAllButton.onClick = [this] { cancelAll(); };
    saveSummaryButton.onClick = [this] { saveSummary(); };
    setSize (1180, 860);
    refresh();
    // The timer starts last, after the first refresh.
    startTimerHz (kRefreshHz);
}

DeliverComponent::~DeliverComponent()
{
    // The timer stops first so that no tick runs during teardown.
    stopTimer();
    setLookAndFeel (nullptr);
}

void DeliverComponent::addFiles (const juce::StringArray& paths)
{
    for (const auto& job : queue.add (paths))
    {
        // emplace_back returns the new unique_ptr, dereferenced to the row it owns.
        auto& row = *rows.emplace_back (std::make_unique<QueueRow> (job));
        // The row callbacks capture this; the component owns the rows, so they never outlive it.
        row.onSelect = [this] (QueueRow& r) { select (r.getJob()); };
        row.onCancel = [this] (DeliveryJob& j) {
            queue.cancel (j);
            refresh();
        };
        rowHolder.addAndMakeVisible (row);
        // The job handle is captured by copy for the probe task.
        prober.addJob ([job] { probeDuration (*job); });
    }
    layOutRows();
    refresh();
}

std::shared_ptr<const juce::MemoryBlock> DeliverComponent::sessionFor (const DeliveryChoice& choice)
{
    // Gives null when sessionStateFor has no state; otherwise the state is moved into a shared
    // const block.
    auto state = render::sessionStateFor (optionsFor (choice));
    return state ? std::make_shared<const juce::MemoryBlock> (std::move (*state)) : nullptr;
}

void DeliverComponent::deliverAll()
{
    const auto choice = settings.getChoice();
    store.save (choice);
    // The folder is checked before anything is submitted, and the early return reports through
    // showError.
    if (! choice.outputFolder.isDirectory())
        return showError ("Nothing delivered", "The output folder " + choice.outputFolder.getFullPathName()
                                                   + " does not exist: choose another");
    try
    {
        // If sessionFor or submit throws RenderError, runner.add is never reached and nothing is
        // handed to the runner.
        runner.add (queue.submit (choice, sessionFor (choice)));
    }
    catch (const render::RenderError& e)
    {
        showError ("Nothing delivered", e.message);
    }
    refresh();
}

void DeliverComponent::cancelAll()
{
    queue.cancelAll();
    refresh();
}

void DeliverComponent::select (const JobPtr& job)
{
    selected = job;
    for (auto& row : rows)
        row->setSelected (row->getJob() == job);
    refresh();
}

void DeliverComponent::refresh()
{
    for (auto& row : rows)
        row->refresh();
    const bool delivered = selected != nullptr && selected->state.load (std::memory_order_acquire) == JobState::done;
    // The result view shows only a selected job that is done, and is given null otherwise.
    resultView.show (delivered ? selected : nullptr);
    const auto& jobs = queue.jobs();
    // Deliver is enabled while any job is waiting and not yet submitted; Cancel all while any job
    // is unfinished.
    deliverButton.setEnabled (std::any_of (jobs.begin(), jobs.end(), [] (const JobPtr& j) {
        return ! j->submitted && j->state.load() == JobState::waiting;
    }));
    cancelAllButton.setEnabled (std::any_of (jobs.begin(), jobs.end(), [] (const JobPtr& j) { return ! j->isFinished(); }));
    const auto summary = queue.summaryLine();
    saveSummaryButton.setEnabled (queue.counts().files > 0);
    // The text is set only when it changed, so an unchanged summary is not reset on every tick.
    if (summaryLabel.getText() != summary)
        summaryLabel.setText (summary, juce::dontSendNotification);
}

void DeliverComponent::filesDropped (const juce::StringArray& files, int, int)
{
    dragOver = false;
    addFiles (files);
    repaint();
}

void DeliverComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void DeliverComponent::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void DeliverComponent::chooseFiles()
{
    // The chooser is kept in a member so it outlives this call while the async dialog is open; a
    // new one replaces the last.
    chooser = std::make_unique<juce::FileChooser> ("Add files to deliver", juce::File(), "*");
    const auto mode = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::canSelectDirectories | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (mode, [this] (const juce::FileChooser& fc) {
        juce::StringArray paths;
        for (const auto& file : fc.getResults())
            paths.add (file.getFullPathName());
        addFiles (paths);
    });
}

void DeliverComponent::saveSummary()
{
    const auto suggested = settings.getChoice().outputFolder.getChildFile ("summary.tsv");
    chooser = std::make_unique<juce::FileChooser> ("Save the summary", suggested, "*.tsv");
    const auto mode = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting;
    // The summary text is captured when the dialog opens, so rows that change before the save are
    // not in the file.
    chooser->launchAsync (mode, [text = render::summaryTsv (queue.summaryRows())] (const juce::FileChooser& fc) {
        // An empty result means the dialog was cancelled.
        if (fc.getResult() == juce::File())
            return;
        try
        {
            // The text is streamed into a PendingFile and committed only after the whole summary
            // is written.
            render::PendingFile file (fc.getResult(), "summary");
            file.stream() << text;
            file.commit();
        }
        catch (const render::RenderError& e)
        {
            showError ("The summary was not saved", e.message);
        }
    });
}

void DeliverComponent::paint (juce::Graphics& g)
{
    g.fillAll (olventColours::darkGrey);
    // The queue area is filled behind the viewport. A 3 px blue outline marks a drag over the
    // window, and a hint shows while the queue is empty.
    const auto queueArea = viewport.getBounds();
    g.setColour (olventColours::softblack);
    g.fillRect (queueArea);
    if (dragOver)
    {
        g.setColour (olventColours::blue);
        g.drawRect (queueArea, 3);
    }
    if (queue.isEmpty())
    {
        g.setColour (olventColours::grey);
        g.setFont (robotoFont (20.0f));
        g.drawText (juce::String::fromUTF8 ("Drop audio files or folders here, or choose Add\xe2\x80\xa6"), queueArea,
                    juce::Justification::centred);
    }
}

void DeliverComponent::resized()
{
    auto area = getLocalBounds();
    settings.setBounds (area.removeFromTop (SettingsBar::barHeight));
    auto buttons = area.removeFromTop (kButtonBar).reduced (10, 7);
    addButton.setBounds (buttons.removeFromLeft (110));
    buttons.removeFromLeft (8);
    deliverButton.setBounds (buttons.removeFromLeft (110));
    cancelAllButton.setBounds (buttons.removeFromRight (110));

    // The queue takes two fifths of the height left after the settings and button bars: 700 px
    // left gives 280.
    auto queueArea = area.removeFromTop (area.getHeight() * 2 / 5);
    viewport.setBounds (queueArea.reduced (10, 0));
    auto summary = area.removeFromTop (kSummaryBar).reduced (10, 4);
    saveSummaryButton.setBounds (summary.removeFromRight (140));
    summaryLabel.setBounds (summary);
    resultView.setBounds (area.reduced (10, 0).withTrimmedBottom (10));
    // Rows follow the viewport's new width.
    layOutRows();
}

void DeliverComponent::layOutRows()
{
    const int width = viewport.getMaximumVisibleWidth();
    // The holder is exactly rows × rowHeight tall, so the viewport scrolls once the rows outgrow
    // it.
    rowHolder.setSize (width, (int) rows.size() * QueueRow::rowHeight);
    int y = 0;
    for (auto& row : rows)
    {
        row->setBounds (0, y, width, QueueRow::rowHeight);
        y += QueueRow::rowHeight;
    }
}

DeliverWindow::DeliverWindow (SettingsStore& store, int workers)
    : juce::DocumentWindow ("TavrinQ7s Deliver", olventColours::darkGrey, juce::DocumentWindow::allButtons),
      content (new DeliverComponent (store, workers))
{
    setUsingNativeTitleBar (true);
    // The window takes ownership of the content and sizes itself to it (1180 × 860), which
    // centreWithSize then keeps.
    setContentOwned (content, true);
    setResizable (true, false);
    // Minimum 960 × 680, maximum 4000 × 3000.
    setResizeLimits (960, 680, 4000, 3000);
    centreWithSize (getWidth(), getHeight());
}

void DeliverWindow::closeButtonPressed()
{
    // Closing does nothing unless onClose is set; the window does not delete itself.
    if (onClose)
        onClose();
}
} // namespace tavrin::deliver
