#pragma once

#include <juce_core/juce_core.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <memory>
#include <mutex>

namespace tavrin::render
{
// FFmpeg's text for one of its error codes, in lower case to sit inside our messages.
inline juce::String ffmpegErrorText (int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror (code, text, sizeof (text));
    return juce::String (text).toLowerCase();
}

// Largest single block FFmpeg's libraries may allocate: far above what a real file's index or a
// decoded frame needs, far below what a hostile header could ask for.
constexpr size_t kFfmpegMaxAllocation = 128u << 20;

// Silences FFmpeg's own logging and bounds its allocations, once: our errors are one line of our
// own.
inline void quietFfmpegLog()
{
    static std::once_flag quiet;
    std::call_once (quiet, [] {
        av_log_set_level (AV_LOG_QUIET);
        av_max_alloc (kFfmpegMaxAllocation);
    });
}

// Owners of the FFmpeg objects that reading and writing both use.
struct FormatCloser
{
    void operator() (AVFormatContext* c) const { avformat_close_input (&c); }
};
struct CodecFreer
{
    void operator() (AVCodecContext* c) const { avcodec_free_context (&c); }
};
struct PacketFreer
{
    void operator() (AVPacket* p) const { av_packet_free (&p); }
};
struct FrameFreer
{
    void operator() (AVFrame* f) const { av_frame_free (&f); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>; // an opened input
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;

// Opens a file for reading with bounded probing: what FFmpeg reads (5 MB) and the media time it
// analyses (5 s) to find the streams. Null when FFmpeg cannot open it.
inline FormatPtr openFfmpegInput (const juce::File& file)
{
    quietFfmpegLog();
    AVDictionary* options = nullptr;
    av_dict_set (&options, "probesize", "5000000", 0);
    av_dict_set (&options, "analyzeduration", "5000000", 0);
    AVFormatContext* opened = nullptr;
    const int error = avformat_open_input (&opened, file.getFullPathName().toRawUTF8(), nullptr, &options);
    av_dict_free (&options);
    return FormatPtr (error < 0 ? nullptr : opened);
}
} // namespace tavrin::render
