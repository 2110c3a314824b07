/*
 * Turns command-line paths into files. Before any rendering, it checks that an output, report or
 * log can be created where asked and will not overwrite the input. Each failure is a RenderError
 * naming `what` and the path or folder.
 */
#include "output/OutputPaths.h"

#include "RenderError.h"

namespace tavrin::render
{
juce::File resolvePath (const juce::String& path)
{
    // getChildFile resolves a relative path against the working folder and keeps an absolute one
    // as given.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths match at once; otherwise both must exist before their link targets are compared,
    // and a file that is not a link is its own target.
    return a == b || (a.exists() && b.exists() && juce::File (a.getLinkedTarget()) == juce::File (b.getLinkedTarget()));
}

void checkOutputPath (const juce::File& output, const juce::File* input, const juce::String& what)
{
    // The input check comes first, so an attempt to overwrite the input is reported as such even
    // when the folder is writable.
    if (input != nullptr && sameFile (output, *input))
        throw RenderError { what + " path is the input file: choose another " + what };
    if (output.isDirectory())
        throw RenderError { what + " path is a folder: " + output.getFullPathName() };
    const auto dir = output.getParentDirectory();
    if (! dir.isDirectory())
        throw RenderError { what + " folder does not exist: " + dir.getFullPathName() };
    if (! dir.hasWriteAccess())
        throw RenderError { what + " folder is not writable: " + dir.getFullPathName() };
}

juce::File existingFolder (const juce::String& path, const juce::String& what)
{
    const auto folder = resolvePath (path);
    if (! folder.isDirectory())
        throw RenderError { what + " folder does not exist: " + folder.getFullPathName() };
    if (! folder.hasWriteAccess())
        throw RenderError { what + " folder is not writable: " + folder.getFullPathName() };
    return folder;
}
} // namespace tavrin::render
