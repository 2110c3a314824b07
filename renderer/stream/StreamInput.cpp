/*
 * Reads PCM from a file descriptor as it arrives and hands out whole frames as stereo float. The
 * constructor either takes the raw format or parses the WAV header, which sets remaining when the
 * length is fixed. Every read goes through readSome, which caps reads at remaining, counts blocked
 * time, and treats an interrupted read after a stop request as the end of input.
 */
#include "stream/StreamInput.h"

#include "RenderError.h"
#include "cli/StopSignal.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tavrin::render
{
StreamInput::StreamInput (int fileDescriptor, const juce::String& streamName, std::optional<PcmFormat> raw)
    : fd (fileDescriptor), name (streamName)
{
    if (raw)
        format = *raw;
    else
    {
        // readFully loops over readSome, so a header split across several pipe reads still parses.
        const auto header = readWavStreamHeader ([this] (void* dest, size_t size) { return readFully (dest, size); }, name);
        format = header.format;
        remaining = header.dataBytes;
    }
}

size_t StreamInput::readSome (std::uint8_t* dest, size_t size)
{
    if (remaining)
        size = (size_t) std::min<std::uint64_t> (size, *remaining);
    if (size == 0)
        return 0;
    const double start = juce::Time::getMillisecondCounterHiRes();
    ssize_t n;
    do
        n = ::read (fd, dest, size);
    while (n < 0 && errno == EINTR && ! stopRequested());
    if (n < 0 && errno == EINTR)
        n = 0; // stopped: the input ends here
    waitingSeconds += (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    if (n < 0)
        throw RenderError { "cannot read " + name + ": " + juce::String (std::strerror (errno)) };
    if (remaining)
        *remaining -= (std::uint64_t) n;
    return (size_t) n;
}

size_t StreamInput::readFully (void* dest, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = readSome (static_cast<std::uint8_t*> (dest) + done, size - done);
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

int StreamInput::read (float* left, float* right, int maxFrames)
{
    const auto frameBytes = (size_t) format.bytesPerFrame();
    // A partial frame kept from the last call stays at the front. Stereo 24-bit frames are 6
    // bytes, so 4 held bytes plus 10 read give 2 frames, and the 2 bytes left over are kept.
    bytes.resize ((size_t) maxFrames * frameBytes);
    while (held < frameBytes)
    {
        const auto n = readSome (bytes.data() + held, bytes.size() - held);
        if (n == 0)
        {
            ended = true;
            return 0; // an incomplete last frame is dropped
        }
        held += n;
    }
    const int frames = (int) (held / frameBytes);
    pcmToFloat (bytes.data(), format, left, right, frames);
    const auto used = (size_t) frames * frameBytes;
    std::memmove (bytes.data(), bytes.data() + used, held - used);
    held -= used;
    return frames;
}

juce::String StreamInput::getCutShort() const
{
    if (! ended)
        return {};
    // A positive remaining means the header announced more data than arrived.
    if (remaining && *remaining > 0)
        return name + " ended " + juce::String ((juce::int64) *remaining) + " bytes before the end of the WAV data its header announced"
               + (held > 0 ? ", mid-frame" : "");
    if (held > 0)
        return name + " ended mid-frame: the last " + juce::String ((int) held) + " bytes, less than a frame, were dropped";
    return {};
}
} // namespace tavrin::render
