/*
 * Writes small media files with FFmpeg's libraries and builds the corrupted or truncated copies
 * that tests open. encodeFile lets libavformat pick the muxer from the file's extension, opens one
 * Track per stream and then moves frames from each Track's nextFrame through its encoder. Packets
 * go to the interleaving muxer, earliest presentation time first. Each libav error becomes a
 * thrown Failure, which writeMediaFile turns into a returned message after deleting the partial
 * file. The remaining helpers make a tone burst and write random, damaged, shortened or halved
 * copies of files.
 */
#include "MediaFixtures.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <memory>
#include <vector>

namespace tavrin::render::test
{
namespace
{
struct OutputCloser
{
    // The muxer owns an I/O context only when its format is file-based (no AVFMT_NOFILE), so pb is
    // closed only then and the context is always freed.
    void operator() (AVFormatContext* c) const
    {
        if (c->pb != nullptr && (c->oformat->flags & AVFMT_NOFILE) == 0)
            avio_closep (&c->pb);
        avformat_free_context (c);
    }
};
struct CodecFreer { void operator() (AVCodecContext* c) const { avcodec_free_context (&c); } };
struct PacketFreer { void operator() (AVPacket* p) const { av_packet_free (&p); } };
struct FrameFreer { void operator() (AVFrame* f) const { av_frame_free (&f); } };
struct ResamplerFreer { void operator() (SwrContext* s) const { swr_free (&s); } };

// The one exception type used inside this file; writeMediaFile catches it and returns its message
// instead of letting it escape.
struct Failure
{
    juce::String message;
};

void check (int result, const juce::String& what)
{
    // libav reports errors as negative codes, so zero and positive results pass through and only
    // negative ones throw, with av_strerror's text after the label.
    if (result < 0)
    {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror (result, text, sizeof (text));
        throw Failure { what + ": " + juce::String (text) };
    }
}

// One encoded stream of the file, fed a frame at a time in presentation order.
struct Track
{
    // Its time base is 1/25 for video and 1/sampleRate for audio, so nextPts counts video frames
    // or audio samples.
    std::unique_ptr<AVCodecContext, CodecFreer> codec;
    AVStream* stream = nullptr;
    std::unique_ptr<AVFrame, FrameFreer> frame { av_frame_alloc() };
    std::unique_ptr<SwrContext, ResamplerFreer> converter;
    // Null marks the video track; otherwise it points into the MediaContent that encodeFile was
    // given, which outlives the Track.
    const juce::AudioBuffer<float>* audio = nullptr;
    int videoFrames = 0;
    int64_t nextPts = 0;
    // Set once a null frame has been sent to the encoder; the scheduling loop skips flushed tracks
    // and stops when all of them are.
    bool flushed = false;

    bool isVideo() const { return audio == nullptr; }

    // The next frame to encode, or null when the input is used up.
    AVFrame* nextFrame()
    {
        // Drops this side's reference so each call allocates a fresh buffer, rather than writing
        // into one the encoder may still hold from avcodec_send_frame.
        av_frame_unref (frame.get());
        if (isVideo())
        {
            if (nextPts >= videoFrames)
                return nullptr;
            // Format, width and height must be set before av_frame_get_buffer, which sizes the
            // planes from them.
            frame->format = codec->pix_fmt;
            frame->width = codec->width;
            frame->height = codec->height;
            check (av_frame_get_buffer (frame.get(), 0), "video frame");
            // For YUV420P the luma plane is 64x64 and both chroma planes are 32x32; the same count
            // serves rows and columns because the picture is square.
            for (int plane = 0; plane < 3; ++plane)
            {
                // Luma is a diagonal ramp shifted by 3 per frame, so consecutive frames differ,
                // and it wraps as uint8_t. Chroma is fixed at 128.
                const int size = plane == 0 ? codec->height : codec->height / 2;
                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                        frame->data[plane][y * frame->linesize[plane] + x] = (uint8_t) (plane == 0 ? x + y + 3 * nextPts : 128);
            }
            frame->pts = nextPts++;
            return frame.get();
        }

        // nextPts is the count of samples already consumed. With 48000 samples and a frame_size of
        // 1024 this gives 46 full frames and then one of 896.
        const int remaining = audio->getNumSamples() - (int) nextPts;
        if (remaining <= 0)
            return nullptr;
        // Encoders that report frame_size 0 take any size, so 1024 is used for them.
        const int n = std::min (remaining, codec->frame_size > 0 ? codec->frame_size : 1024);
        frame->format = codec->sample_fmt;
        frame->sample_rate = codec->sample_rate;
        frame->nb_samples = n;
        check (av_channel_layout_copy (&frame->ch_layout, &codec->ch_layout), "channel layout");
        check (av_frame_get_buffer (frame.get(), 0), "audio frame");
        // One read pointer per channel, each offset by nextPts, so swr_convert reads the next n
        // samples of planar float.
        std::vector<const uint8_t*> in;
        for (int ch = 0; ch < audio->getNumChannels(); ++ch)
            in.push_back ((const uint8_t*) audio->getReadPointer (ch, (int) nextPts));
        // Input and output share rate and layout and differ only in sample format, so n input
        // samples yield n output samples.
        check (swr_convert (converter.get(), frame->extended_data, n, in.data(), n), "sample conversion");
        frame->pts = nextPts;
        nextPts += n;
        return frame.get();
    }
};

// Returns the first of FLTP, FLT, S16, S16P and S32 that the encoder lists. An encoder listing
// {S32, S16P} gets S16P, because S16P comes first in the preference order. An encoder with no list
// gets FLTP, and one with none of these gets its own first format.
AVSampleFormat preferredSampleFormat (const AVCodec& encoder)
{
    if (encoder.sample_fmts == nullptr)
        return AV_SAMPLE_FMT_FLTP;
    for (auto wanted : { AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S32 })
        for (auto* f = encoder.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == wanted)
                return wanted;
    return encoder.sample_fmts[0];
}

void encodeFile (const juce::File& file, const MediaContent& content)
{
    // Silences libav logging process-wide, not only for this call.
    av_log_set_level (AV_LOG_QUIET);
    const auto path = file.getFullPathName();
    AVFormatContext* created = nullptr;
    // Null format and format name make libavformat guess the muxer from the path's extension; an
    // unknown extension fails here.
    check (avformat_alloc_output_context2 (&created, nullptr, nullptr, path.toRawUTF8()), "no muxer for " + path);
    std::unique_ptr<AVFormatContext, OutputCloser> format (created);

    // Only non-empty tags are set, so absent tags stay absent in the container instead of being
    // written as empty strings.
    auto addTags = [&] (AVDictionary** dictionary)
    {
        const std::pair<const char*, juce::String> tags[] = { { "title", content.tags.title },
                                                               { "artist", content.tags.artist },
                                                               { "album", content.tags.album },
                                                               { "comment", content.tags.comment } };
        for (const auto& [key, value] : tags)
            if (value.isNotEmpty())
                av_dict_set (dictionary, key, value.toRawUTF8(), 0);
    };
    addTags (&format->metadata);

    // Tracks are held through unique_ptr so the references openTrack returns stay valid while the
    // vector grows.
    std::vector<std::unique_ptr<Track>> tracks;
    auto openTrack = [&] (const AVCodec* encoder, const juce::String& name) -> Track&
    {
        if (encoder == nullptr)
            throw Failure { "no encoder " + name };
        auto track = std::make_unique<Track>();
        track->codec.reset (avcodec_alloc_context3 (encoder));
        track->stream = avformat_new_stream (format.get(), nullptr);
        if (track->codec == nullptr || track->stream == nullptr || track->frame == nullptr)
            throw Failure { "out of memory" };
        // The flag must be set before avcodec_open2, so that the encoder puts its headers in
        // extradata for muxers that want them there.
        if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
            track->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        tracks.push_back (std::move (track));
        return *tracks.back();
    };

    if (content.videoSeconds > 0.0)
    {
        auto& video = openTrack (avcodec_find_encoder (AV_CODEC_ID_MPEG4), "mpeg4");
        video.codec->width = 64;
        video.codec->height = 64;
        video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        video.codec->time_base = { 1, 25 };
        video.codec->framerate = { 25, 1 };
        video.codec->gop_size = 12;
        video.codec->bit_rate = 100000;
        check (avcodec_open2 (video.codec.get(), video.codec->codec, nullptr), "opening mpeg4");
        // Copied after avcodec_open2 so the stream parameters include whatever the opened encoder
        // filled in, such as extradata.
        check (avcodec_parameters_from_context (video.stream->codecpar, video.codec.get()), "video parameters");
        // The muxer may replace this in avformat_write_header, which is why packets are later
        // rescaled from the codec's time base to the stream's.
        video.stream->time_base = video.codec->time_base;
        // For example, 2.0 seconds gives 50 frames and 0.1 seconds gives 3 (2.5 rounded away from
        // zero).
        video.videoFrames = (int) std::lround (content.videoSeconds * 25.0);
    }

    for (const auto& source : content.audio)
    {
        auto& track = openTrack (avcodec_find_encoder_by_name (source.encoder), source.encoder);
        const auto* encoder = track.codec->codec;
        track.audio = &source.audio;
        track.codec->sample_fmt = preferredSampleFormat (*encoder);
        track.codec->sample_rate = source.sampleRate;
        // The default layout for the buffer's channel count; the converter below uses the same
        // layout on both sides, so no remixing happens.
        av_channel_layout_default (&track.codec->ch_layout, source.audio.getNumChannels());
        track.codec->time_base = { 1, source.sampleRate };
        if (source.bitRate > 0)
            track.codec->bit_rate = source.bitRate;
        check (avcodec_open2 (track.codec.get(), encoder, nullptr), juce::String ("opening ") + source.encoder);
        check (avcodec_parameters_from_context (track.stream->codecpar, track.codec.get()), "audio parameters");
        track.stream->time_base = track.codec->time_base;

        SwrContext* converter = nullptr;
        check (swr_alloc_set_opts2 (&converter, &track.codec->ch_layout, track.codec->sample_fmt, source.sampleRate,
                                    &track.codec->ch_layout, AV_SAMPLE_FMT_FLTP, source.sampleRate, 0, nullptr),
               "converter");
        // Handed to the Track before swr_init, so the context is freed even when initialisation
        // throws.
        track.converter.reset (converter);
        check (swr_init (converter), "converter");
    }

    // File-less muxers do their own I/O, so a file is opened only for the others.
    if ((format->oformat->flags & AVFMT_NOFILE) == 0)
        check (avio_open (&format->pb, path.toRawUTF8(), AVIO_FLAG_WRITE), "cannot create " + path);
    AVDictionary* options = nullptr;
    // muxerOptions is read as key=value pairs joined by ':', such as "movflags=+faststart". Keys
    // the muxer does not use are left in the dictionary, which is freed unread.
    av_dict_parse_string (&options, content.muxerOptions.toRawUTF8(), "=", ":", 0);
    const int written = avformat_write_header (format.get(), &options);
    // Freed before the result is checked, so a failing header does not leak the dictionary.
    av_dict_free (&options);
    check (written, "header");

    std::unique_ptr<AVPacket, PacketFreer> packet (av_packet_alloc());
    for (;;)
    {
        // The track whose next frame comes first, so the muxer interleaves in time.
        Track* next = nullptr;
        // Picks the unflushed track whose next timestamp is earliest in seconds. Video at pts 2
        // (0.080 s at 1/25) wins over audio at pts 4096 (about 0.085 s at 1/48000).
        for (auto& t : tracks)
            if (! t->flushed
                && (next == nullptr || av_compare_ts (t->nextPts, t->codec->time_base, next->nextPts, next->codec->time_base) < 0))
                next = t.get();
        if (next == nullptr)
            break;

        // A null frame here is sent as the encoder's flush signal, after which the drain loop runs
        // until AVERROR_EOF.
        auto* frame = next->nextFrame();
        check (avcodec_send_frame (next->codec.get(), frame), "encoding");
        next->flushed = frame == nullptr;
        for (;;)
        {
            const int received = avcodec_receive_packet (next->codec.get(), packet.get());
            // EAGAIN means the encoder needs more input and EOF means a flushed encoder is empty;
            // neither is an error.
            if (received == AVERROR (EAGAIN) || received == AVERROR_EOF)
                break;
            check (received, "encoding");
            // Encoders stamp packets in the codec's time base, but the muxer expects the stream's,
            // which avformat_write_header may have changed.
            av_packet_rescale_ts (packet.get(), next->codec->time_base, next->stream->time_base);
            packet->stream_index = next->stream->index;
            check (av_interleaved_write_frame (format.get(), packet.get()), "writing");
        }
    }
    check (av_write_trailer (format.get()), "trailer");
}
} // namespace

juce::String writeMediaFile (const juce::File& file, const MediaContent& content)
{
    // Removes any earlier file first, so a failed run cannot leave an old file looking like a
    // result.
    file.deleteFile();
    try
    {
        encodeFile (file, content);
        return {};
    }
    catch (const Failure& failure)
    {
        // Removes the partial output, so the caller gets either a complete file or a message and
        // no file. Exceptions other than Failure pass through.
        file.deleteFile();
        return failure.message;
    }
}

juce::AudioBuffer<float> toneBurst (int channels, int frames, double sampleRate, double onsetSeconds, float gain)
{
    juce::AudioBuffer<float> audio (channels, frames);
    audio.clear();
    // The number of silent samples, for example 0.2 s at 48000 Hz gives 9600.
    const int onset = (int) std::lround (onsetSeconds * sampleRate);
    const double frequencies[] = { 440.0, 1000.0 };
    const float amplitudes[] = { 0.25f, 0.125f };
    // Even channels carry 440 Hz at amplitude 0.25 and odd channels 1 kHz at 0.125, each times
    // gain. Each sine starts at phase zero on the onset sample.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = onset; i < frames; ++i)
            audio.setSample (ch, i, gain * amplitudes[ch % 2]
                                        * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequencies[ch % 2] * (i - onset) / sampleRate));
    return audio;
}

void writeGarbage (const juce::File& file, int bytes, int64_t seed)
{
    // Seeded, so the same seed writes the same bytes on every run.
    juce::Random random (seed);
    juce::MemoryBlock block ((size_t) bytes);
    for (int i = 0; i < bytes; ++i)
        block[(size_t) i] = (char) random.nextInt (256);
    file.replaceWithData (block.getData(), block.getSize());
}

void writeDamagedCopy (const juce::File& source, const juce::File& destination, int bytes, int64_t seed)
{
    juce::MemoryBlock data;
    source.loadFileAsData (data);
    juce::Random random (seed);
    // Overwrites from the middle onwards, capped at the file's end. A 10000-byte file with bytes =
    // 2048 changes bytes 5000 to 7047.
    const auto start = data.getSize() / 2;
    for (size_t i = start; i < std::min (data.getSize(), start + (size_t) bytes); ++i)
        data[i] = (char) random.nextInt (256);
    destination.replaceWithData (data.getData(), data.getSize());
}

void writeWithoutEnd (const juce::File& source, const juce::File& destination, int bytes)
{
    juce::MemoryBlock data;
    source.loadFileAsData (data);
    // The min keeps the length from wrapping: asking to drop more bytes than the file has writes
    // an empty file.
    destination.replaceWithData (data.getData(), data.getSize() - std::min (data.getSize(), (size_t) bytes));
}

void writeFirstHalf (const juce::File& source, const juce::File& destination)
{
    juce::MemoryBlock bytes;
    source.loadFileAsData (bytes);
    // An odd size rounds down, so 1001 bytes gives 500.
    destination.replaceWithData (bytes.getData(), bytes.getSize() / 2);
}
} // namespace tavrin::render::test
