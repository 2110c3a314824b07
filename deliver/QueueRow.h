#pragma once

#include "deliver/DeliveryJob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavrin::deliver
{
// One file of the queue: its name and duration, the pass it is in and how far, and once done
// what came out (loudness in and out, true peak, range, passes, met or why not) or its error.
class QueueRow : public juce::Component
{
public:
    static constexpr int rowHeight = 58;

    explicit QueueRow (JobPtr job);

    const JobPtr& getJob() const noexcept { return job; }

    // Reads the job's progress and repaints when it changed.
    void refresh();
    void setSelected (bool selected);

    // What the row shows: "Waiting", "Pass 2", "Met", "Not met: ...", "Failed", "Cancelled"...
    juce::String statusText() const;
    // ...and under it: the figures of a delivered file, or the error of a failed one.
    juce::String detailText() const;

    std::function<void (QueueRow&)> onSelect;
    std::function<void (DeliveryJob&)> onCancel;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    struct Shown
    {
        JobState state = JobState::waiting;
        int pass = 0;
        int permille = 0;
        double duration = -1.0;
        bool operator== (const Shown& o) const
        {
            return state == o.state && pass == o.pass && permille == o.permille && duration == o.duration;
        }
    };

    void paintProgress (juce::Graphics&, juce::Rectangle<int> area) const;
    juce::Colour statusColour() const;

    JobPtr job;
    Shown shown;
    bool selected = false;
    juce::TextButton cancelButton { "Cancel" };
};
} // namespace tavrin::deliver
