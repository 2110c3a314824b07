#include "EntryPoints.h"

#include "RenderError.h"
#include "cli/RenderOptions.h"
#include "input/AudioFileReader.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetManager.h"
#include "processor/ExternalParameters.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tavrin::fuzz
{
namespace
{
// Longest file (in frames) that is also processed; longer ones are only read.
constexpr int kMaxProcessedFrames = 4096;

juce::String checkOneLine (const juce::String& message)
{
    if (message.isEmpty())
        return "an error without a message";
    if (message.containsAnyOf ("\r\n"))
        return "an error message of more than one line: " + message;
    return {};
}

// Lives to the end of the process, where it is removed.
const juce::File& inputFolder()
{
    static const auto* folder = [] {
        auto* f = new juce::File (juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("tavrin-fuzz-" + juce::SystemStats::getEnvironmentVariable ("USER", "user"))
                     .getNonexistentChildFile ("render", ""));
        f->createDirectory();
        // Processing constructs processors: keep their preset folder out of the user's own.
        PresetManager::setDefaultDirectory (f->getChildFile ("Presets"));
        std::atexit ([] { inputFolder().deleteRecursively(); });
        return f;
    }();
    return *folder;
}
} // namespace

juce::String parseRenderArguments (const uint8_t* data, size_t size)
{
    // Split as the shell hands arguments over: zero-terminated byte strings after the program name.
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    std::vector<std::string> pieces { "tavrinq7s-render" };
    for (size_t start = 0; start <= bytes.size();)
    {
        const auto end = std::min (bytes.find ('\0', start), bytes.size());
        pieces.push_back (bytes.substr (start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const auto& piece : pieces)
        argv.push_back (piece.c_str());

    juce::String error;
    const auto args = render::argumentsFromCommandLine ((int) argv.size(), argv.data(), error);
    if (! args)
        return checkOneLine (error);
    const auto options = render::parseArguments (*args, error);
    if (! options)
    {
        // An error quotes the argument it is about; only a line break of the user's own may show.
        const bool userLineBreaks = std::any_of (args->begin(), args->end(), [] (const auto& a) { return a.containsAnyOf ("\r\n"); });
        return userLineBreaks ? juce::String() : checkOneLine (error);
    }

    if (options->blockSize < 1 || options->blockSize > 65536)
        return "block size " + juce::String (options->blockSize) + " accepted";
    for (const auto& [id, value] : options->parameterValues)
    {
        const auto index = (size_t) std::distance (tavParamIDs.begin(), std::find (tavParamIDs.begin(), tavParamIDs.end(), id));
        if (index >= tavParamIDs.size())
            return "unknown parameter \"" + id + "\" accepted";
        const auto& range = tavParamRanges[index];
        if (! std::isfinite (value) || value < range.start || value > range.end)
            return "value " + juce::String (value) + " for \"" + id + "\" accepted";
    }
    return {};
}

juce::String readRenderInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return {};
    static const char* const extensions[] = { ".wav", ".aiff", ".flac" };
    const auto file = inputFolder().getChildFile (juce::String ("input") + extensions[data[0] % 3]);
    if (! file.replaceWithData (data + 1, size - 1))
        return "cannot write " + file.getFullPathName();

    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        render::registerAudioFormats (formats);

    std::unique_ptr<render::AudioFileReader> reader;
    try
    {
        reader = std::make_unique<render::AudioFileReader> (formats, file);
    }
    catch (const render::RenderError& e)
    {
        return checkOneLine (e.message);
    }

    const int channels = reader->getNumChannels();
    if (channels < 1 || channels > 2)
        return juce::String (channels) + " channels accepted";
    const double sampleRate = reader->getSampleRate();
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return "sample rate " + juce::String (sampleRate) + " accepted";

    // Read (and process) at most kMaxProcessedFrames, as the renderer streams them.
    const int frames = (int) std::min<juce::int64> (reader->getLengthInFrames(), kMaxProcessedFrames);
    juce::AudioBuffer<float> audio (2, std::max (frames, 1));
    int got = 0;
    try
    {
        while (got < frames)
        {
            const int n = reader->read (audio.getWritePointer (0, got), audio.getWritePointer (1, got), frames - got);
            if (n <= 0)
                break;
            got += n;
        }
    }
    catch (const render::RenderError& e)
    {
        return checkOneLine (e.message);
    }

    TavrinQ7AudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, 512);
    processor.prepareToPlay (sampleRate, 512);
    juce::MidiBuffer midi;
    for (int start = 0; start < got; start += 512)
    {
        const int n = std::min (512, got - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (block.getSample (ch, i)))
                    return "non-finite output";
    }
    return {};
}
} // namespace tavrin::fuzz
