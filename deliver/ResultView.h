#pragma once

#include "deliver/DeliveryJob.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::deliver
{
// The selected delivered file: its loudness picture drawn at the view's size, and buttons to
// reveal the output and save the report.
class ResultView : public juce::Component
{
public:
    ResultView();

    // A delivered job, or nullptr for none.
    void show (JobPtr job);
    const JobPtr& getJob() const noexcept { return job; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void saveReport();

    JobPtr job;
    juce::TextButton revealButton { "Reveal" };
    juce::TextButton saveReportButton { juce::String::fromUTF8 ("Save report\xe2\x80\xa6") };
    std::unique_ptr<juce::FileChooser> chooser;
};

// Shows a one-line error from the window's file operations.
void showError (const juce::String& title, const juce::String& message);
} // namespace tavrin::deliver
