#pragma once

#include "stream/PcmStream.h"

namespace tavrin::render
{
// PCM arriving on a file descriptor (stdin, a pipe or a file), read as it comes: a WAV stream, or
// headerless PCM in a given format.
class StreamInput
{
public:
    // Reads the WAV header unless `raw` gives the format. Throws RenderError.
    StreamInput (int fd, const juce::String& name, std::optional<PcmFormat> raw);

    const PcmFormat& getFormat() const noexcept { return format; }

    // Waits for at least one frame and returns what has arrived, up to maxFrames; 0 at the end of
    // the stream (or of the WAV data it announced). Throws RenderError on a read failure.
    int read (float* left, float* right, int maxFrames);

    // Once read() returned 0: why the stream ended early (mid-frame, or before the WAV data its
    // header announced), or an empty string when it ended cleanly.
    juce::String getCutShort() const;

    // Seconds spent waiting for input, so far.
    double getWaitingSeconds() const noexcept { return waitingSeconds; }

private:
    size_t readSome (std::uint8_t* dest, size_t size); // one read(); 0 at the end
    size_t readFully (void* dest, size_t size);

    int fd;
    juce::String name;
    PcmFormat format;
    std::optional<std::uint64_t> remaining; // data bytes the header announced, still to come
    std::vector<std::uint8_t> bytes;
    size_t held = 0; // bytes of an incomplete frame kept from the last read
    bool ended = false;
    double waitingSeconds = 0.0;
};
} // namespace tavrin::render
