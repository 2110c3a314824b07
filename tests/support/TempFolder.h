#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tavrin::test
{
// A new empty folder under the system's temporary folder. mkdtemp makes it in one step, so test
// processes running side by side never share one.
inline juce::File makeTempFolder (const juce::String& prefix)
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile (prefix + "-XXXXXX")
                    .getFullPathName()
                    .toStdString();
    if (mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder like " + path);
    return juce::File (path);
}

// A new folder made by makeTempFolder, removed with the object.
struct ScratchFolder
{
    explicit ScratchFolder (const juce::String& prefix) : folder (makeTempFolder (prefix)) {}
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};
} // namespace tavrin::test
