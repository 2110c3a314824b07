#pragma once

#include "input/MediaTags.h"
#include "input/StereoSource.h"

#include <memory>

namespace tavrin::render
{
// Streams the audio of any file FFmpeg's libraries can decode: an audio file, or the audio track
// of a video. Reads the first audio stream, or the audio stream `audioStream` counts to (0 is the
// first; -1 means the first). Mono stays mono; more channels are mixed down to stereo; the rate is
// the stream's own. The constructor decodes the stream once to know its exact length (encoder
// priming and padding trimmed as far as the container records them: the LAME header, an MP4 edit
// list, Ogg's granules), and throws RenderError with a one-line message for a file that cannot be
// used: not media, no audio stream, no such stream, no decoder, corrupt or truncated. rewind()
// opens the file again and gives the same samples.
class MediaFileReader : public StereoSource
{
public:
    explicit MediaFileReader (const juce::File& file, int audioStream = -1);
    ~MediaFileReader() override;

    double getSampleRate() const override;
    juce::int64 getLengthInFrames() const override;
    int getNumChannels() const override;
    int getBitsPerSample() const override;            // lossless: as stored; lossy: 24
    bool isFloatingPoint() const override;            // float lossless codecs only
    juce::String getDescription() const override;     // the codec, e.g. "MP3"
    bool isLossy() const;

    // Makes the checks the constructor makes from the file's headers (not media, no audio stream,
    // no such stream, no decoder) without decoding; throws RenderError with the same messages.
    static void probe (const juce::File& file, int audioStream = -1);

    int read (float* left, float* right, int maxFrames) override;
    void rewind() override;

private:
    struct Decoder;
    std::unique_ptr<Decoder> decoder;
};
} // namespace tavrin::render
