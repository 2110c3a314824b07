#include "output/PendingFile.h"

#include "RenderError.h"

namespace tavrin::render
{
PendingFile::PendingFile (const juce::File& targetFile, const juce::String& whatItIs)
    : target (targetFile), what (whatItIs), temp (targetFile, juce::TemporaryFile::useHiddenFile),
      out (temp.getFile().createOutputStream())
{
    if (out == nullptr || out->failedToOpen())
        throw RenderError { "cannot write the " + what + " to " + target.getParentDirectory().getFullPathName() };
}

juce::OutputStream& PendingFile::stream()
{
    return *out;
}

void PendingFile::commit()
{
    out->flush();
    const bool ok = out->getStatus().wasOk();
    out.reset();
    if (! ok || ! temp.overwriteTargetFileWithTemporary())
        throw RenderError { "cannot write the " + what + " " + target.getFullPathName() };
}
} // namespace tavrin::render
