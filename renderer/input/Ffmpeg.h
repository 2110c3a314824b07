#pragma once

#include <juce_core/juce_core.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

#include <memory>

namespace tavrin::render
{
// FFmpeg's text for one of its error codes, in lower case to sit inside our messages.
inline juce::String ffmpegErrorText (int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror (code, text, sizeof (text));
    return juce::String (text).toLowerCase();
}

// Owners of the FFmpeg objects that reading and writing both use.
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
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
} // namespace tavrin::render
