/*
 * Parses the command line and runs one command: help, the parameter list, a session command, a
 * stream, a batch or a single render, tested in that order, returning its exit status. A command
 * line that cannot be parsed prints its error and exits 2.
 */
#include "Batch.h"
#include "RenderOptions.h"
#include "Renderer.h"
#include "StreamRender.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    // Keeps the framework initialised until main returns.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::String error;
    const auto args = tavrin::render::argumentsFromCommandLine (argc, argv, error);
    // parseArguments runs only when the arguments were read; either failure leaves its message in
    // error.
    const auto options = args ? tavrin::render::parseArguments (*args, error) : std::nullopt;
    if (! options)
    {
        tavrin::render::printError (error);
        return 2;
    }
    if (options->showHelp)
    {
        std::cout << tavrin::render::usageText();
        return 0;
    }
    if (options->listParams)
    {
        std::cout << tavrin::render::parameterListText();
        return 0;
    }
    if (tavrin::render::isSessionCommand (*options))
        return tavrin::render::runSessionCommand (*options);
    if (options->isStream())
        return tavrin::render::runStream (*options);
    return options->isBatch() ? tavrin::render::runBatch (*options) : tavrin::render::runRender (*options);
}
