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
    if (result.delivery.met || result.delivery.singlePass)
        return false;
    std::cerr << "tavrinq7s-render: " << name << ": target not met: " << result.delivery.reason << std::endl;
    return true;
}
} // namespace tavrin::render
