/*
 * Manages the hidden temporary file behind each output. The file is created beside the target and
 * filled through this object's stream, or by a writer that takes the stream or the path. commit()
 * then renames it over the target. The juce::TemporaryFile member deletes the file on destruction
 * unless commit() has moved it into place.
 */
#include "output/PendingFile.h"

namespace tavrin::render
{
PendingFile::PendingFile (const juce::File& targetFile, const juce::String& whatItIs, Opening opening)
    : target (targetFile), what (whatItIs), temp (targetFile, juce::TemporaryFile::useHiddenFile)
{
    // A byWriter file is not opened here; the writer creates it at getFile().
    if (opening == Opening::byWriter)
        return;
    out = temp.getFile().createOutputStream();
    if (out == nullptr || out->failedToOpen())
        throw cannotCreate();
}

juce::OutputStream& PendingFile::stream()
{
    // Valid only while this object still holds the stream: not after releaseStream(), nor with
    // Opening::byWriter.
    return *out;
}

std::unique_ptr<juce::FileOutputStream> PendingFile::releaseStream()
{
    // Leaves `out` null, so commit() judges the file by its size instead of the stream's status.
    return std::move (out);
}

RenderError PendingFile::cannotCreate (const juce::String& reason) const
{
    const auto folder = target.getParentDirectory().getFullPathName();
    const auto message = (what.isEmpty() ? "cannot write to " : "cannot write the " + what + " to ") + folder;
    return { reason.isEmpty() ? message : message + ": " + reason };
}

bool PendingFile::isPendingFor (const juce::File& candidate, const juce::File& target)
{
    const auto name = candidate.getFileName(), ext = target.getFileExtension();
    // For target mix.wav the prefix is ".mix_temp" and the extension ".wav", so
    // ".mix_temp3fa9.wav" yields "3fa9" for the check below.
    const auto prefix = "." + target.getFileNameWithoutExtension() + "_temp";
    if (candidate.getParentDirectory() != target.getParentDirectory() || ! name.startsWith (prefix) || ! name.endsWith (ext))
        return false;
    const auto random = name.substring (prefix.length(), name.length() - ext.length());
    return random.length() >= 1 && random.length() <= 8 && random.containsOnly ("0123456789abcdef");
}

void PendingFile::commit()
{
    bool ok = false;
    if (out != nullptr)
    {
        // Flushed and closed before the rename, so buffered bytes reach the file and no open
        // handle remains when the target is replaced.
        out->flush();
        ok = out->getStatus().wasOk();
        out.reset();
    }
    else
    {
        // An empty file is taken to mean the writer failed.
        ok = temp.getFile().getSize() > 0; // another writer closed it
    }
    if (! ok || ! temp.overwriteTargetFileWithTemporary())
        throw RenderError { what.isEmpty() ? "cannot replace " + target.getFullPathName()
                                           : "cannot write the " + what + " " + target.getFullPathName() };
}
} // namespace tavrin::render
