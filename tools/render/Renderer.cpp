#include "Renderer.h"

#include "DemoProgramme.h"
#include "RenderError.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>

namespace tavrin::render
{
void configureFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
}

namespace
{
juce::AudioFormat* formatForExtension (juce::AudioFormatManager& formats, const juce::File& file)
{
    return formats.findFormatForFileExtension (file.getFileExtension());
}

// Most frames a file of this size can hold. A header that claims more (a truncated or damaged
// file) would otherwise be read as silence up to its claim, gigabytes from a few bytes. WAV and
// AIFF store every frame; FLAC needs more than 8 bytes for a block of 65536 constant frames.
juce::int64 framesTheFileCanHold (const juce::AudioFormatReader& reader, juce::int64 fileBytes)
{
    if (reader.getFormatName().containsIgnoreCase ("flac"))
        return fileBytes * (65536 / 8);
    const auto bytesPerFrame = std::max<juce::int64> (1, (juce::int64) reader.numChannels * reader.bitsPerSample / 8);
    return fileBytes / bytesPerFrame;
}
} // namespace

AudioFile readAudio (juce::AudioFormatManager& formats, const juce::File& file)
{
    if (! file.exists())
        throw RenderError { "input file not found: " + file.getFullPathName() };
    if (file.isDirectory())
        throw RenderError { "input is a folder, not an audio file: " + file.getFullPathName() };
    if (formatForExtension (formats, file) == nullptr)
        throw RenderError { "unsupported input format \"" + file.getFileExtension() + "\": use WAV, AIFF or FLAC" };

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw RenderError { "cannot read " + file.getFullPathName() + ": not a valid WAV, AIFF or FLAC file" };
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw RenderError { "unsupported channel count " + juce::String (reader->numChannels) + ": use a mono or stereo file" };
    if (! (reader->sampleRate >= 1000.0 && reader->sampleRate <= 768000.0))
        throw RenderError { "invalid sample rate " + juce::String (reader->sampleRate) + " in " + file.getFullPathName() };
    const auto length = std::min (reader->lengthInSamples, framesTheFileCanHold (*reader, file.getSize()));
    if (length > std::numeric_limits<int>::max())
        throw RenderError { "input is too long: " + file.getFullPathName() };

    AudioFile audio;
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = (int) reader->bitsPerSample;
    audio.formatName = reader->getFormatName();
    audio.samples.setSize ((int) reader->numChannels, (int) std::max<juce::int64> (0, length));
    if (! reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true))
        throw RenderError { "cannot read the audio data of " + file.getFullPathName() };
    return audio;
}

namespace
{
void checkOutputPath (const juce::File& output, const juce::File* input)
{
    if (input != nullptr
        && (output == *input
            || (output.exists() && juce::File (output.getLinkedTarget()) == juce::File (input->getLinkedTarget()))))
        throw RenderError { "output path is the input file: choose another output" };
    if (output.isDirectory())
        throw RenderError { "output path is a folder: " + output.getFullPathName() };
    const auto dir = output.getParentDirectory();
    if (! dir.isDirectory())
        throw RenderError { "output folder does not exist: " + dir.getFullPathName() };
    if (! dir.hasWriteAccess())
        throw RenderError { "output folder is not writable: " + dir.getFullPathName() };
}

// Writes through a temporary file beside the target, renamed over it only on success.
void writeAudio (juce::AudioFormatManager& formats, const juce::File& output, const juce::AudioBuffer<float>& samples,
                 double sampleRate, int bitsPerSample)
{
    auto* format = formatForExtension (formats, output);
    if (format == nullptr)
        throw RenderError { "unsupported output format \"" + output.getFileExtension() + "\": use .wav, .aiff or .flac" };

    const auto depths = format->getPossibleBitDepths();
    if (! depths.contains (bitsPerSample))
        bitsPerSample = depths.contains (24) ? 24 : depths.getLast();

    juce::TemporaryFile temp (output, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr || stream->failedToOpen())
            throw RenderError { "cannot write to " + output.getParentDirectory().getFullPathName() };

        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), bitsPerSample, {}, 0));
        if (writer == nullptr)
            throw RenderError { "cannot write " + format->getFormatName() + " at " + juce::String (sampleRate) + " Hz, "
                                + juce::String (bitsPerSample) + " bit" };
        stream.release(); // the writer owns the stream now
        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) || ! writer->flush())
            throw RenderError { "writing failed: " + output.getFullPathName() };
    }
    if (! temp.overwriteTargetFileWithTemporary())
        throw RenderError { "cannot replace " + output.getFullPathName() };
}
} // namespace

juce::AudioBuffer<float> processLikeHost (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                          const std::vector<std::pair<juce::String, float>>& parameterValues,
                                          const juce::MemoryBlock* sessionState)
{
    auto processor = std::make_unique<TavrinQ7AudioProcessor>();
    if (sessionState != nullptr)
        processor->setStateInformation (sessionState->getData(), (int) sessionState->getSize());
    for (const auto& [id, value] : parameterValues)
        if (auto* p = processor->getValueTreeState().getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));

    processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    const int length = input.getNumSamples();
    const bool mono = input.getNumChannels() == 1;
    juce::AudioBuffer<float> output (input.getNumChannels(), length);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        block.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, mono ? 0 : ch, start, n);

        processor->processBlock (block, midi);

        if (mono)
        {
            output.copyFrom (0, start, block, 0, 0, n);
            output.applyGain (0, start, n, 0.5f);
            output.addFrom (0, start, block, 1, 0, n, 0.5f);
        }
        else
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, n);
    }
    processor->releaseResources();
    return output;
}

int runRender (const RenderOptions& options)
{
    try
    {
        juce::AudioFormatManager formats;
        configureFormats (formats);

        const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (options.outputPath);
        AudioFile audio;
        if (options.demo)
        {
            checkOutputPath (output, nullptr);
            audio.samples = makeDemoProgramme();
            audio.sampleRate = kDemoSampleRate;
            audio.bitsPerSample = 24;
        }
        else
        {
            const juce::File input = juce::File::getCurrentWorkingDirectory().getChildFile (options.inputPath);
            audio = readAudio (formats, input);
            checkOutputPath (output, &input);
            auto* inFormat = formatForExtension (formats, input);
            auto* outFormat = formatForExtension (formats, output);
            if (outFormat == nullptr || outFormat != inFormat)
                throw RenderError { "output must have the input's format (" + inFormat->getFormatName() + "): "
                                    + output.getFileName() };
        }

        juce::MemoryBlock sessionState;
        const bool withSession = options.presets.changesSession() || options.presets.saveStateFile.isNotEmpty();
        if (withSession)
            if (const auto error = buildSessionState (options, sessionState); error.isNotEmpty())
                throw RenderError { error };

        const auto processed = processLikeHost (audio.samples, audio.sampleRate, options.blockSize, options.parameterValues,
                                                withSession ? &sessionState : nullptr);
        writeAudio (formats, output, processed, audio.sampleRate, audio.bitsPerSample);

        std::cout << "wrote " << output.getFullPathName() << " (" << processed.getNumChannels() << " ch, "
                  << audio.sampleRate << " Hz, " << juce::String (processed.getNumSamples() / audio.sampleRate, 2)
                  << " s)" << std::endl;
        return 0;
    }
    catch (const RenderError& e)
    {
        std::cerr << "tavrinq7s-render: error: " << e.message << std::endl;
        return 1;
    }
}
} // namespace tavrin::render
