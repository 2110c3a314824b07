/*
 * Encodes float audio into a lossy container through libavcodec and libavformat, at a PendingFile
 * path that FFmpeg opens itself. The constructor sets up the muxer, opens the encoder, adds one
 * stream, writes the container header, then allocates the frame, packet and sample FIFO. write()
 * queues samples in the FIFO; drain() cuts them into encoder-sized frames, and send() pushes those
 * through the encoder to the muxer. finish() flushes the remainder, writes the trailer and closes
 * the file so commit() can rename it. All FFmpeg state lives in the Encoder struct behind a
 * pointer.
 */
#include "output/MediaFileWriter.h"

#include "input/Ffmpeg.h"
#include "RenderError.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
}

#include <vector>

namespace tavrin::render
{
namespace
{
struct FormatContextDeleter
{
    void operator() (AVFormatContext* c) const
    {
        // pb is set only once avio_open succeeds and is nulled by avio_closep in finish(), so this
        // closes the file only when an error left it open.
        if (c->pb != nullptr)
            avio_closep (&c->pb);
        avformat_free_context (c);
    }
};
struct FifoDeleter
{
    void operator() (AVAudioFifo* f) const { av_audio_fifo_free (f); }
};

// Float samples, planar first: every encoder the renderer uses takes one of the two.
AVSampleFormat floatFormatFor (const AVCodec& codec)
{
    // An encoder that lists no formats is assumed to take planar float.
    if (codec.sample_fmts == nullptr)
        return AV_SAMPLE_FMT_FLTP;
    bool interleaved = false;
    for (auto* f = codec.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    {
        if (*f == AV_SAMPLE_FMT_FLTP)
            return AV_SAMPLE_FMT_FLTP;
        interleaved = interleaved || *f == AV_SAMPLE_FMT_FLT;
    }
    // NONE tells the constructor the encoder takes neither float layout, and the constructor then
    // throws.
    return interleaved ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_NONE;
}

void setTags (AVDictionary** dict, const MediaTags& tags)
{
    const std::pair<const char*, const juce::String*> entries[] = {
        { "title", &tags.title }, { "artist", &tags.artist }, { "album", &tags.album }, { "comment", &tags.comment }
    };
    for (const auto& [key, value] : entries)
        if (value->isNotEmpty())
            av_dict_set (dict, key, value->toRawUTF8(), 0);
}
} // namespace

struct MediaFileWriter::Encoder
{
    std::unique_ptr<AVFormatContext, FormatContextDeleter> format;
    CodecPtr codec;
    FramePtr frame;
    PacketPtr packet;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
    AVStream* stream = nullptr;
    bool planar = true;
    int numChannels = 2;
    // Samples per encoder frame; replaced by the encoder's own frame_size once it is opened.
    int frameSize = 1024;
    // Presentation time of the next frame, counted in samples to match the codec time base of 1 /
    // sample rate.
    int64_t nextPts = 0;
    // Scratch buffer for interleaving when the encoder takes packed float.
    std::vector<float> interleaved;
    juce::String targetName;

    void check (int code, const char* what) const
    {
        if (code < 0)
            throw RenderError { "cannot encode " + targetName + ": " + what + ": " + ffmpegErrorText (code) };
    }

    // Sends one frame (nullptr: the end) and writes every packet the encoder has ready.
    void send (AVFrame* f)
    {
        check (avcodec_send_frame (codec.get(), f), "encoder");
        for (;;)
        {
            const int r = avcodec_receive_packet (codec.get(), packet.get());
            // EAGAIN means the encoder wants more input; EOF comes only after the nullptr flush
            // and means every packet has been written.
            if (r == AVERROR (EAGAIN) || r == AVERROR_EOF)
                return;
            check (r, "encoder");
            // The muxer can change the stream's time base while writing the header, so each packet
            // is converted from the codec's 1 / sample-rate base.
            av_packet_rescale_ts (packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check (av_interleaved_write_frame (format.get(), packet.get()), "writing");
        }
    }

    // Encodes whole frames from the FIFO; with `all`, the last short one too (padded with silence
    // for an encoder that takes only whole frames).
    void drain (bool all)
    {
        // Example: frameSize 1024 with 2500 samples queued leaves 452. With `all` and an encoder
        // that needs whole frames, 572 zeros are queued to make 3072, giving three full frames.
        // Otherwise the loop sends 1024, 1024 and a short 452.
        const int left = av_audio_fifo_size (fifo.get()) % frameSize;
        if (all && left > 0 && (codec->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) == 0)
        {
            std::vector<float> silence ((size_t) ((frameSize - left) * numChannels));
            // In planar layout the second channel's silence starts after the first's (frameSize -
            // left) floats, within the same buffer; in packed layout only the first pointer is
            // read.
            void* data[] = { silence.data(), silence.data() + (planar ? frameSize - left : 0) };
            av_audio_fifo_write (fifo.get(), data, frameSize - left);
        }
        while (av_audio_fifo_size (fifo.get()) >= frameSize || (all && av_audio_fifo_size (fifo.get()) > 0))
        {
            const int n = std::min (frameSize, av_audio_fifo_size (fifo.get()));
            // The frame is unreferenced and given a fresh buffer for each send, because the
            // encoder may still hold a reference to the previous one.
            av_frame_unref (frame.get());
            frame->nb_samples = n;
            frame->format = codec->sample_fmt;
            frame->sample_rate = codec->sample_rate;
            check (av_channel_layout_copy (&frame->ch_layout, &codec->ch_layout), "channel layout");
            check (av_frame_get_buffer (frame.get(), 0), "frame");
            if (av_audio_fifo_read (fifo.get(), reinterpret_cast<void**> (frame->data), n) != n)
                throw RenderError { "cannot encode " + targetName + ": sample queue" };
            // pts advances by the real sample count, so a short last frame still carries the right
            // time.
            frame->pts = nextPts;
            nextPts += n;
            send (frame.get());
        }
    }
};

MediaFileWriter::MediaFileWriter (const Encoding& encoding, const juce::File& targetFile, int numChannels,
                                  const MediaTags& tags)
    : pending (targetFile, {}, PendingFile::Opening::byWriter), // unnamed: the audio output's messages
      encoder (std::make_unique<Encoder>())
{
    auto& e = *encoder;
    const auto& format = *encoding.format;
    e.targetName = targetFile.getFileName();
    e.numChannels = numChannels;
    // Throws before anything is allocated when the encoder is absent, so `codec` below is
    // non-null.
    checkEncoderAvailable (format);
    const auto* codec = avcodec_find_encoder_by_name (format.encoder);

    AVFormatContext* fc = nullptr;
    const auto path = pending.getFile().getFullPathName();
    e.check (avformat_alloc_output_context2 (&fc, nullptr, format.muxer, path.toRawUTF8()), "container");
    e.format.reset (fc);

    e.codec.reset (avcodec_alloc_context3 (codec));
    if (e.codec == nullptr)
        throw RenderError { "cannot encode " + e.targetName + ": out of memory" };
    auto& c = *e.codec;
    c.sample_fmt = floatFormatFor (*codec);
    if (c.sample_fmt == AV_SAMPLE_FMT_NONE)
        throw RenderError { juce::String ("FFmpeg's ") + format.encoder + " encoder takes no float samples" };
    e.planar = c.sample_fmt == AV_SAMPLE_FMT_FLTP;
    // The rate must already be one the encoder supports, as encodedRateFor picks it.
    c.sample_rate = (int) encoding.sampleRate;
    av_channel_layout_default (&c.ch_layout, numChannels);
    c.bit_rate = (int64_t) encoding.kbps * 1000;
    c.time_base = { 1, c.sample_rate };
    // Containers with this flag want the codec's setup data in the stream header, and the codec
    // flag only takes effect if set before avcodec_open2.
    if ((e.format->oformat->flags & AVFMT_GLOBALHEADER) != 0)
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2 (&c, codec, nullptr); r < 0)
        throw RenderError { "cannot encode " + juce::String (format.name) + " at " + juce::String (encoding.kbps)
                            + " kbps, " + juce::String (c.sample_rate) + " Hz, "
                            + (numChannels == 1 ? "mono" : "stereo") + ": " + ffmpegErrorText (r) };
    // A frame_size of 0 means the encoder takes any frame length; 1024 is then only the chunk
    // size.
    e.frameSize = c.frame_size > 0 ? c.frame_size : 1024;

    e.stream = avformat_new_stream (e.format.get(), nullptr);
    if (e.stream == nullptr)
        throw RenderError { "cannot encode " + e.targetName + ": out of memory" };
    e.stream->time_base = c.time_base;
    // Copied after avcodec_open2 so the stream gets the opened encoder's frame size and setup
    // data.
    e.check (avcodec_parameters_from_context (e.stream->codecpar, &c), "stream");
    // Ogg keeps its comments on the stream, the other containers on the file.
    setTags (&e.format->metadata, tags);
    // Tags are set on both the container and the stream, so they are found in either place.
    setTags (&e.stream->metadata, tags);

    // PendingFile was made with Opening::byWriter, so FFmpeg creates the temporary path itself
    // here.
    if (const int r = avio_open (&e.format->pb, path.toRawUTF8(), AVIO_FLAG_WRITE); r < 0)
        throw pending.cannotCreate (ffmpegErrorText (r));
    // MP4's edit list, which trims the encoder's priming and padding, counts in the movie's time
    // scale: the sample rate keeps the length exact.
    AVDictionary* muxerOptions = nullptr;
    if (juce::String (format.muxer) == "ipod")
        av_dict_set_int (&muxerOptions, "movie_timescale", c.sample_rate, 0);
    // avformat_write_header removes the options it recognises and leaves the rest in the
    // dictionary, which is freed either way before the result is checked.
    const int headerResult = avformat_write_header (e.format.get(), &muxerOptions);
    av_dict_free (&muxerOptions);
    e.check (headerResult, "container header");

    e.frame.reset (av_frame_alloc());
    e.packet.reset (av_packet_alloc());
    // The FIFO starts at four frames and grows when a write needs more room.
    e.fifo.reset (av_audio_fifo_alloc (c.sample_fmt, numChannels, e.frameSize * 4));
    if (e.frame == nullptr || e.packet == nullptr || e.fifo == nullptr)
        throw RenderError { "cannot encode " + e.targetName + ": out of memory" };
}

MediaFileWriter::~MediaFileWriter()
{
    encoder.reset(); // closes the pending file before it is deleted
}

void MediaFileWriter::write (const float* const* channels, int numFrames)
{
    auto& e = *encoder;
    int written = 0;
    if (e.planar)
        written = av_audio_fifo_write (e.fifo.get(), const_cast<void**> (reinterpret_cast<const void* const*> (channels)), numFrames);
    else
    {
        // Packed encoders get samples interleaved as L R L R into the reused scratch buffer.
        e.interleaved.resize ((size_t) (numFrames * e.numChannels));
        for (int i = 0; i < numFrames; ++i)
            for (int ch = 0; ch < e.numChannels; ++ch)
                e.interleaved[(size_t) (i * e.numChannels + ch)] = channels[ch][i];
        void* data[] = { e.interleaved.data() };
        written = av_audio_fifo_write (e.fifo.get(), data, numFrames);
    }
    // A short write means the FIFO could not grow.
    if (written != numFrames)
        throw RenderError { "cannot encode " + e.targetName + ": out of memory" };
    // Only whole frames are encoded here; the remainder waits in the FIFO for the next write or
    // for finish().
    e.drain (false);
}

void MediaFileWriter::finish()
{
    // Stops a second run, since commit() calls finish() again after a caller may already have
    // finished to read the pending file back.
    if (finished)
        return;
    auto& e = *encoder;
    e.drain (true);
    // The nullptr frame puts the encoder into drain mode, so delayed packets come out before the
    // trailer.
    e.send (nullptr);
    e.check (av_write_trailer (e.format.get()), "container trailer");
    // Closed here rather than by the deleter so the file is complete and readable before commit.
    // PendingFile, holding no stream, then accepts it only if it is non-empty.
    e.check (avio_closep (&e.format->pb), "closing");
    finished = true;
}

void MediaFileWriter::commit()
{
    finish();
    pending.commit();
}
} // namespace tavrin::render
