#pragma once

#include "output/LossyFormat.h"
#include "input/MediaTags.h"
#include "output/OutputFile.h"
#include "output/PendingFile.h"

#include <memory>

namespace tavrin::render
{
// Encodes a mono or stereo programme with FFmpeg's libraries into a lossy file (MP3, AAC, Opus,
// Vorbis) pending beside the target. The programme arrives at the encoder's rate.
class MediaFileWriter : public OutputFile
{
public:
    MediaFileWriter (const Encoding& encoding, const juce::File& target, int numChannels, const MediaTags& tags);
    ~MediaFileWriter() override;

    void write (const float* const* channels, int numFrames) override;
    void finish() override;
    juce::File getPendingFile() const override { return pending.getFile(); }
    void commit() override;

private:
    struct Encoder;

    PendingFile pending;
    std::unique_ptr<Encoder> encoder; // writes the pending file through FFmpeg's own file
    bool finished = false;
};
} // namespace tavrin::render
