/*
 * Writes float blocks to a file descriptor as interleaved PCM, optionally after a WAV header with
 * open lengths. write converts each block with floatToPcm and counts the bytes. finish then
 * rewrites the header with the final length, but only on a regular file.
 */
#include "stream/StreamOutput.h"

#include "RenderError.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::render
{
StreamOutput::StreamOutput (int fileDescriptor, const PcmFormat& f, bool wavHeader) : fd (fileDescriptor), format (f)
{
    if (wavHeader)
    {
        header = streamingWavHeader (format);
        writeAll (header.data(), header.size());
    }
}

void StreamOutput::writeAll (const std::uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A reader that has gone away becomes OutputClosed, distinct from other write errors.
        if (n < 0 && errno == EPIPE)
            throw OutputClosed {};
        // A zero-byte write counts as a failure instead of looping forever.
        if (n <= 0)
            throw RenderError { juce::String ("cannot write the output stream: ") + juce::String (std::strerror (errno)) };
        data += n;
        size -= (size_t) n;
    }
}

void StreamOutput::write (const float* const* channels, int numFrames)
{
    bytes.resize ((size_t) numFrames * (size_t) format.bytesPerFrame());
    floatToPcm (channels, format, bytes.data(), numFrames);
    writeAll (bytes.data(), bytes.size());
    dataBytes += bytes.size();
}

void StreamOutput::finish()
{
    if (finished)
        return;
    finished = true;
    struct stat info {};
    // Runs once; only a written header on a regular file is patched, while pipes and terminals
    // keep the open lengths.
    if (header.empty() || ::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
        return;
    patchWavLengths (header, dataBytes);
    // pwrite writes at offset 0 without moving the file position.
    if (::pwrite (fd, header.data(), header.size(), 0) != (ssize_t) header.size())
        throw RenderError { juce::String ("cannot complete the WAV header of the output: ") + juce::String (std::strerror (errno)) };
}
} // namespace tavrin::render
