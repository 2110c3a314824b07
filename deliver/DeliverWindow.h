#pragma once

#include "deliver/DeliverLookAndFeel.h"
#include "deliver/DeliveryQueue.h"
#include "deliver/JobRunner.h"
#include "deliver/QueueRow.h"
#include "deliver/ResultView.h"
#include "deliver/SettingsBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::deliver
{
// The delivery window's content: the settings, the queue, its summary and the selected result.
// Files dropped or added wait until "Deliver" hands them to the runner with the settings in
// force; a timer on the message thread shows their progress.
class DeliverComponent : public juce::Component, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    // `workers` as for JobRunner (0: one per core).
    explicit DeliverComponent (SettingsStore& store, int workers = 0);
    ~DeliverComponent() override;

    void addFiles (const juce::StringArray& paths);
    void deliverAll();
    void cancelAll();
    void select (const JobPtr& job);

    const DeliveryQueue& getQueue() const noexcept { return queue; }
    SettingsBar& getSettings() noexcept { return settings; }
    const std::vector<std::unique_ptr<QueueRow>>& getRows() const noexcept { return rows; }
    ResultView& getResultView() noexcept { return resultView; }
    juce::Rectangle<int> getQueueArea() const { return viewport.getBounds(); }

    // Brings rows, summary and result view up to date with the jobs (the timer does it too).
    void refresh();

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int, int) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { refresh(); }
    void layOutRows();
    void chooseFiles();
    void saveSummary();
    std::shared_ptr<const juce::MemoryBlock> sessionFor (const DeliveryChoice& choice);

    DeliverLookAndFeel lookAndFeel;
    SettingsStore& store;
    DeliveryQueue queue;
    JobRunner runner;
    SettingsBar settings;
    juce::TextButton addButton { juce::String::fromUTF8 ("Add\xe2\x80\xa6") };
    juce::TextButton deliverButton { "Deliver" };
    juce::TextButton cancelAllButton { "Cancel all" };
    juce::TextButton saveSummaryButton { juce::String::fromUTF8 ("Save summary\xe2\x80\xa6") };
    juce::Viewport viewport;
    juce::Component rowHolder;
    std::vector<std::unique_ptr<QueueRow>> rows;
    juce::Label summaryLabel;
    ResultView resultView;
    JobPtr selected;
    std::unique_ptr<juce::FileChooser> chooser;
    bool dragOver = false;
    juce::ThreadPool prober { 1 }; // reads the added files' durations off the message thread
};

// The application's window.
class DeliverWindow : public juce::DocumentWindow
{
public:
    explicit DeliverWindow (SettingsStore& store, int workers = 0);

    DeliverComponent& getContent() noexcept { return *content; }
    std::function<void()> onClose;

    void closeButtonPressed() override;

private:
    DeliverComponent* content;
};
} // namespace tavrin::deliver
