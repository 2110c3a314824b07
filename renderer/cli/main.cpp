/*
 * Parses the command line and runs exactly one mode: help, parameter list, summarize, standard
 * list, a session command, a stream, a batch or a single render, returning that mode's exit
 * status; the checks run in a fixed order, so the first flag that matches wins.
 */
#include "cli/ExitStatus.h"
#include "cli/OptionTable.h"
#include "cli/PresetOptions.h"
#include "cli/StopSignal.h"
#include "delivery/Batch.h"
#include "delivery/FileRender.h"
#include "delivery/Standards.h"
#include "stream/StreamRender.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    using namespace tavrin::render;
    juce::ScopedJuceInitialiser_GUI juce;

    juce::String error;
    const auto args = argumentsFromCommandLine (argc, argv, error);
    // parseArguments runs only when the arguments could be read; a failure at either step leaves
    // its message in error.
    const auto options = args ? parseArguments (*args, error) : std::nullopt;
    if (! options)
    {
        printError (error);
        return kExitBadSetup;
    }
    if (options->showHelp)
    {
        std::cout << usageText();
        return kExitDone;
    }
    if (options->listParams)
    {
        std::cout << parameterListText();
        return kExitDone;
    }
    if (options->summarize)
        return runSummarize (*options);
    if (options->listStandards)
    {
        std::cout << standardListText();
        return kExitDone;
    }
    if (isSessionCommand (*options))
        return runSessionCommand (*options);
    // Stop handlers are installed only for the modes that render, after every listing and session
    // mode has already returned.
    installStopHandlers();
    if (options->isStream())
        return runStream (*options);
    return options->isBatch() ? runBatch (*options) : runRender (*options);
}
