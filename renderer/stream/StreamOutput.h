#pragma once

#include "output/OutputFile.h"
#include "stream/PcmStream.h"

namespace tavrin::render
{
// Thrown when the reader of the output has gone away (a closed pipe).
struct OutputClosed
{
};

// PCM written to a file descriptor (stdout, a pipe or a file) as it is made: a WAV header with its
// lengths left open, or none for raw PCM, then every piece as it arrives, unbuffered. A regular
// file gets its WAV lengths filled in at the end.
class StreamOutput : public OutputFile
{
public:
    StreamOutput (int fd, const PcmFormat& format, bool wavHeader);

    void write (const float* const* channels, int numFrames) override;
    void finish() override;
    juce::File getPendingFile() const override { return {}; }
    void commit() override { finish(); }

private:
    void writeAll (const std::uint8_t* data, size_t size);

    int fd;
    PcmFormat format;
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> bytes;
    std::uint64_t dataBytes = 0;
    bool finished = false;
};
} // namespace tavrin::render
