#pragma once

#include "presets/PresetManager.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

namespace tavrin::test
{
// Runs the tests with the preset folder of this process, and of every renderer it starts, in a
// temporary folder of its own, removed afterwards.
inline int runTests (int argc, char** argv, const juce::String& name)
{
    juce::ScopedJuceInitialiser_GUI juce;

    const auto presetFolder = makeTempFolder (name);
    PresetManager::setDefaultDirectory (presetFolder);
    setenv ("TAVRINQ7S_PRESET_DIR", presetFolder.getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    presetFolder.deleteRecursively();
    return result;
}
} // namespace tavrin::test
