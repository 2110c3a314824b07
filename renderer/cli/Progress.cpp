/*
 * Draws a progress line on stderr, overwritten in place with a carriage return and a clear-line
 * escape. start() resets the clock and draws 0% at once; update() always tells the listener but
 * redraws at most every 100 ms; finish() wipes the line only if one was drawn. progressLine builds
 * the text and projects the time left from the rate so far.
 */
#include "cli/Progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace tavrin::render
{
namespace
{
constexpr int kBarWidth = 30;
constexpr double kRedrawMs = 100.0;

// Rounds to whole seconds, negatives to 0; m:ss under an hour, h:mm:ss from an hour on, e.g. 65
// gives "1:05" and 3725 gives "1:02:05".
juce::String clock (double seconds)
{
    const auto total = (int) std::lround (std::max (0.0, seconds));
    if (total >= 3600)
        return juce::String (total / 3600) + ":" + juce::String ((total / 60) % 60).paddedLeft ('0', 2) + ":"
               + juce::String (total % 60).paddedLeft ('0', 2);
    return juce::String (total / 60) + ":" + juce::String (total % 60).paddedLeft ('0', 2);
}
} // namespace

juce::String progressLine (double fraction, double elapsedSeconds, int barWidth)
{
    fraction = juce::jlimit (0.0, 1.0, fraction);
    // Floor keeps the bar full only at 100%: 0.49 of 30 fills 14 cells.
    const int filled = (int) std::floor (fraction * barWidth);
    juce::String line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", barWidth - filled)
                        + "] " + juce::String ((int) std::floor (fraction * 100.0)).paddedLeft (' ', 3) + "%  "
                        + clock (elapsedSeconds) + " elapsed";
    // Remaining time assumes a steady rate: 10 s elapsed at 0.25 gives 10 × 0.75 / 0.25 = 30 s
    // left. Skipped at 0, where it would divide by zero.
    if (fraction > 0.0)
        line << "  " << clock (elapsedSeconds * (1.0 - fraction) / fraction) << " left";
    return line;
}

// Off when stderr is not a terminal, so redirected logs get no escape codes.
Progress::Progress (bool wanted) : shown (wanted && isatty (STDERR_FILENO) != 0)
{
}

void Progress::start (const juce::String& text, juce::int64 totalFrames)
{
    if (listener != nullptr)
        listener->passStarted (totalFrames);
    label = prefix + text;
    total = totalFrames;
    startMs = juce::Time::getMillisecondCounterHiRes();
    // draw() does not touch lastDrawMs, so this keeps the first update() after start() from being
    // throttled by an earlier pass's time.
    lastDrawMs = -kRedrawMs;
    if (shown)
        draw (0);
}

void Progress::update (juce::int64 framesDone)
{
    if (listener != nullptr)
        listener->framesDone (framesDone);
    if (! shown)
        return;
    const double now = juce::Time::getMillisecondCounterHiRes();
    if (now - lastDrawMs < kRedrawMs)
        return;
    lastDrawMs = now;
    draw (framesDone);
}

void Progress::draw (juce::int64 framesDone)
{
    // A total of 0 frames shows 0% instead of dividing by zero.
    const double fraction = total > 0 ? (double) framesDone / (double) total : 0.0;
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    const auto line = label + "  " + progressLine (fraction, elapsed, kBarWidth);
    // "\r" goes back to the line's start and ESC[K clears to its end, so a shorter line leaves no
    // remnants.
    std::fprintf (stderr, "\r\033[K%s", line.toRawUTF8());
    std::fflush (stderr);
    drawn = true;
}

void Progress::finish()
{
    // Clears once, leaving the cursor at column 0 of an empty line; a second call does nothing.
    if (! drawn)
        return;
    std::fprintf (stderr, "\r\033[K");
    std::fflush (stderr);
    drawn = false;
}
} // namespace tavrin::render
