#include "presets/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Behave as an application of our own, so that on a display the framework installs its X
    // error handlers as it does in the app.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;

    // Every processor creates the preset folder: keep the tests out of the user's own.
    const auto presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("tavrin-deliver-tests", "");
    tavrin::PresetManager::setDefaultDirectory (presetFolder);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    presetFolder.deleteRecursively();
    return result;
}
