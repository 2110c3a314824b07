#include "presets/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Every processor creates the preset folder: keep the tests, and the renderers they start,
    // out of the user's own.
    const auto presetFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("tavrin-render-tests", "");
    tavrin::PresetManager::setDefaultDirectory (presetFolder);
    setenv ("TAVRINQ7S_PRESET_DIR", presetFolder.getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    presetFolder.deleteRecursively();
    return result;
}
