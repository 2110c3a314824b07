#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// Told where a render is, e.g. by a window that shows it.
class ProgressListener
{
public:
    virtual ~ProgressListener() = default;
    virtual void passStarted (juce::int64 totalFrames) = 0;
    virtual void framesDone (juce::int64 frames) = 0;
};

// A one-line progress bar with elapsed and remaining time on stderr, redrawn at most ten times a
// second. It stays silent when disabled (--quiet) or when stderr is not a terminal.
class Progress
{
public:
    explicit Progress (bool wanted);

    bool isShown() const noexcept { return shown; }

    // Put before the label of the next start(), e.g. "[2/5] " in a batch.
    void setPrefix (const juce::String& text) { prefix = text; }

    // Also told of every start() and update(), whether the bar is shown or not.
    void setListener (ProgressListener* l) noexcept { listener = l; }

    void start (const juce::String& label, juce::int64 totalFrames);
    void update (juce::int64 framesDone);
    void finish(); // clears the line, if one was drawn

private:
    void draw (juce::int64 framesDone);

    bool shown;
    ProgressListener* listener = nullptr;
    bool drawn = false;
    juce::String prefix, label;
    juce::int64 total = 0;
    double startMs = 0.0, lastDrawMs = 0.0;
};

// The fixed-width parts of the bar, exposed for tests: "[#####-----]  50%  0:05 elapsed  0:05 left".
juce::String progressLine (double fraction, double elapsedSeconds, int barWidth);
} // namespace tavrin::render
