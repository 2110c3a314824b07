/*
 * Prints the renderer's one-line messages on stderr: errors, a stop by signal, and the reason a
 * delivered render missed its goal.
 */
#include "cli/ExitStatus.h"

#include "cli/StopSignal.h"
#include "report/RenderResult.h"

#include <iostream>

namespace tavrin::render
{
void printError (const juce::String& message)
{
    std::cerr << "tavrinq7s-render: error: " << message << std::endl;
}

void reportStopped (const juce::String& outcome)
{
    std::cerr << "tavrinq7s-render: stopped by " << stopSignalName() << ": " << outcome << std::endl;
}

bool reportMissedTarget (const RenderResult& result, const juce::String& name)
{
    const auto& d = result.delivery;
    // A single pass has no target, so it never counts as missed.
    if (d.singlePass)
        return false;
    // A met target still counts as missed when the standard's short-term maximum does not hold.
    if (d.met && ! d.shortTermHolds())
    {
        std::cerr << "tavrinq7s-render: " << name << ": short-term loudness reaches " << juce::String (d.maxShortTermLufs, 1)
                  << " LUFS, over the " << juce::String (*d.standard->maxShortTermLufs, 1) << " LUFS " << d.standard->title
                  << " allows" << std::endl;
        return true;
    }
    if (d.met)
        return false;
    // With reachableLufs set, the reason stands alone.
    std::cerr << "tavrinq7s-render: " << name << (d.reachableLufs ? ": " : ": target not met: ") << d.reason << std::endl;
    return true;
}
} // namespace tavrin::render
