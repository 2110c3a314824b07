/*
 * Builds, reads and checks the JSON sidecars kept beside delivered outputs. settingsOf condenses
 * the options into a var, and deliveredSidecar or failedSidecar wraps it with the input's and the
 * output's identities and the renderer's version. matchingSidecar later reads the file back and
 * accepts it only when every recorded part equals what it computes now from the same files and
 * settings.
 */
#include "delivery/Sidecar.h"

#include <array>

namespace tavrin::render
{
namespace
{
constexpr juce::int64 kHashedBlockBytes = 1 << 20;

// 64-bit FNV-1a.
struct Fnv1a
{
    std::uint64_t value = 14695981039346656037ull;

    void add (const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            value ^= static_cast<const std::uint8_t*> (data)[i];
            value *= 1099511628211ull;
        }
    }
};

// Path, size and modification time of a file, plus the content hash only when asked, since hashing
// reads up to 3 MiB of it.
juce::var identityOf (const juce::File& file, bool withHash)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("file", file.getFullPathName());
    o->setProperty ("bytes", file.getSize());
    o->setProperty ("modifiedMs", file.getLastModificationTime().toMilliseconds());
    if (withHash)
        o->setProperty ("contentHash", contentHashOf (file));
    return o;
}

juce::String jsonOf (const juce::var& v)
{
    return juce::JSON::toString (v, true);
}

juce::var sidecarWith (const juce::File& input, const juce::File& output, const juce::var& settings)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("renderer", rendererVersion());
    o->setProperty ("input", identityOf (input, true));
    // A missing output records a void identity, whose empty path never equals a real one in
    // matchingSidecar.
    o->setProperty ("output", output.existsAsFile() ? identityOf (output, false) : juce::var());
    o->setProperty ("settings", settings);
    return o;
}

juce::String hashOf (const juce::MemoryBlock& block)
{
    Fnv1a hash;
    hash.add (block.getData(), block.getSize());
    return juce::String::toHexString ((juce::int64) hash.value);
}

bool sameIdentity (const juce::var& recorded, const juce::var& now)
{
    // Compared as text, so a number parsed back from JSON and one just read from the file compare
    // equal whatever var type each holds.
    return recorded["bytes"].toString() == now["bytes"].toString()
           && recorded["modifiedMs"].toString() == now["modifiedMs"].toString()
           && recorded["contentHash"].toString() == now["contentHash"].toString();
}
} // namespace

juce::File sidecarFor (const juce::File& output)
{
    return output.getSiblingFile (output.getFileName() + kSidecarSuffix);
}

juce::String rendererVersion()
{
    return "tavrinq7s-render " TAVRIN_RENDER_VERSION;
}

juce::String contentHashOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    const auto size = in.getTotalLength();
    Fnv1a hash;
    // The size goes in first, so two files that share all three windows but differ in length still
    // hash differently.
    hash.add (&size, sizeof (size));
    juce::HeapBlock<char> buffer ((size_t) kHashedBlockBytes);
    // Window starts are 0, the middle minus half a MiB, and the end minus a MiB: a 3 MiB file is
    // read at 0, 1 and 2 MiB, while a file under 1 MiB clamps every start to 0 and is hashed whole
    // three times.
    for (const auto start : { (juce::int64) 0, size / 2 - kHashedBlockBytes / 2, size - kHashedBlockBytes })
    {
        in.setPosition (std::max<juce::int64> (0, start));
        const int n = in.read (buffer.get(), (int) kHashedBlockBytes);
        // A negative count is clamped to 0, so nothing is hashed from it.
        hash.add (buffer.get(), (size_t) std::max (0, n));
    }
    return juce::String::toHexString ((juce::int64) hash.value);
}

juce::var settingsOf (const RenderOptions& options, const juce::MemoryBlock* session, const juce::File& output)
{
    juce::StringArray parameters;
    // Parameters become one "id=value;id=value" string, so a change of any value, or of their
    // order, changes the settings' text.
    for (const auto& [id, value] : options.parameterValues)
        parameters.add (id + "=" + juce::String (value));
    auto* o = new juce::DynamicObject();
    o->setProperty ("format", output.getFileExtension().toLowerCase());
    // Levels as text: a double read back from JSON may print differently.
    o->setProperty ("target", options.targetLufs ? juce::var (juce::String (*options.targetLufs)) : juce::var());
    o->setProperty ("ceiling", options.ceilingDbtp ? juce::var (juce::String (*options.ceilingDbtp)) : juce::var());
    o->setProperty ("singlePass", options.singlePass);
    o->setProperty ("bits", (int) options.bitDepth);
    o->setProperty ("bitrate", options.bitrateKbps ? juce::var (*options.bitrateKbps) : juce::var());
    o->setProperty ("block", options.blockSize);
    o->setProperty ("nativeRate", options.nativeRate);
    o->setProperty ("aligned", options.alignsFile());
    o->setProperty ("stream", options.audioStream);
    o->setProperty ("set", parameters.joinIntoString (";"));
    o->setProperty ("session", session != nullptr ? juce::var (hashOf (*session)) : juce::var());
    return o;
}

juce::var deliveredSidecar (const juce::File& input, const juce::File& output, const juce::var& settings, const juce::var& report)
{
    auto sidecar = sidecarWith (input, output, settings);
    sidecar.getDynamicObject()->setProperty ("report", report);
    return sidecar;
}

juce::var failedSidecar (const juce::File& input, const juce::File& output, const juce::var& settings, const juce::String& error)
{
    auto sidecar = sidecarWith (input, output, settings);
    // The output's identity is cleared, so a failed render's sidecar cannot vouch for a file that
    // sits at the output path.
    sidecar.getDynamicObject()->setProperty ("output", juce::var());
    sidecar.getDynamicObject()->setProperty ("error", error);
    return sidecar;
}

juce::var readSidecar (const juce::File& sidecar)
{
    if (! sidecar.existsAsFile())
        return {};
    const auto parsed = juce::JSON::parse (sidecar.loadFileAsString());
    return parsed.isObject() ? parsed : juce::var();
}

juce::var matchingSidecar (const juce::File& input, const juce::File& output, const juce::var& settings)
{
    const auto sidecar = readSidecar (sidecarFor (output));
    // A sidecar without a report object, such as a failed one, is rejected before anything is
    // compared, which also skips hashing the input.
    if (! sidecar.isObject() || ! sidecar["report"].isObject() || ! output.existsAsFile() || ! input.existsAsFile())
        return {};
    const auto recordedOutput = sidecar["output"];
    const bool outputSame = recordedOutput["file"].toString() == output.getFullPathName()
                            && recordedOutput["bytes"].toString() == juce::String (output.getSize())
                            && recordedOutput["modifiedMs"].toString()
                                   == juce::String (output.getLastModificationTime().toMilliseconds());
    // The input's identity is recomputed with its hash, so an input with the same size and time
    // but different bytes in a hashed window fails; settings are compared by their formatted JSON
    // text.
    const bool match = outputSame && sidecar["renderer"].toString() == rendererVersion()
                       && sidecar["input"]["file"].toString() == input.getFullPathName()
                       && sameIdentity (sidecar["input"], identityOf (input, true))
                       && jsonOf (sidecar["settings"]) == jsonOf (settings);
    return match ? sidecar : juce::var();
}
} // namespace tavrin::render
