/*
 * Decodes one audio stream of a file through FFmpeg into mono or stereo planar float, and counts
 * its exact length before any sample is served. The constructor opens the file, decodes it to the
 * end in count() to learn the rate, channels and length and to judge truncation, then opens it
 * again at the start; rewind() repeats that last open. Decoding is pull-driven: read() drains the
 * pending buffer, and decodeNext() refills it by asking the codec for a frame and feeding it
 * packets when it needs more. convertFrame() converts each frame through a resampler that is kept
 * while the frame format holds. Every failure becomes a RenderError.
 */
#include "input/MediaFileReader.h"

#include "input/DecodeVerdicts.h"
#include "input/Ffmpeg.h"
#include "RenderError.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrin::render
{
namespace
{
// More channels than any surround layout a file carries (22.2 has 24).
constexpr int kMaxChannels = 64;

// swr_free takes the pointer's address, so the deleter hands it its own local copy.
struct ResamplerFreer { void operator() (SwrContext* s) const { swr_free (&s); } };
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

// Returns a short name from the table, else the codec descriptor's long name, else FFmpeg's short
// identifier.
juce::String shortCodecName (AVCodecID id)
{
    static const std::pair<AVCodecID, const char*> names[] = {
        { AV_CODEC_ID_MP3, "MP3" },   { AV_CODEC_ID_MP2, "MP2" },   { AV_CODEC_ID_AAC, "AAC" },
        { AV_CODEC_ID_OPUS, "Opus" }, { AV_CODEC_ID_VORBIS, "Vorbis" }, { AV_CODEC_ID_FLAC, "FLAC" },
        { AV_CODEC_ID_ALAC, "ALAC" }, { AV_CODEC_ID_AC3, "AC-3" },  { AV_CODEC_ID_EAC3, "E-AC-3" },
    };
    for (const auto& [codec, name] : names)
        if (codec == id)
            return name;
    const auto* descriptor = avcodec_descriptor_get (id);
    return descriptor != nullptr && descriptor->long_name != nullptr ? juce::String (descriptor->long_name)
                                                                      : juce::String (avcodec_get_name (id));
}

bool isFloatFormat (AVSampleFormat format)
{
    // Packing first makes planar float and planar double count too.
    const auto packed = av_get_packed_sample_fmt (format);
    return packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL;
}

// Where the chain of Ogg pages in the file ends; no verdict when the file cannot be read.
OggPageEnd oggPageEndOf (const juce::File& file)
{
    juce::FileInputStream in (file);
    return in.openedOk() ? walkOggPages (in) : OggPageEnd::atNonPage;
}
} // namespace

// One opening of the file: demuxer, decoder and converter, decoding frame by frame into a small
// planar float buffer that read() drains.
struct MediaFileReader::Decoder
{
    Decoder (const juce::File& f, int stream) : file (f), audioStream (stream) {}
    // converterInput may own allocated layout data, so it is released here just as reset()
    // releases it.
    ~Decoder() { av_channel_layout_uninit (&converterInput); }
    Decoder (const Decoder&) = delete;
    Decoder& operator= (const Decoder&) = delete;

    // Refuses a missing file or a folder.
    void checkFile() const;
    // Opens the container, chooses the stream and opens its decoder, at the stream's start. Reads
    // headers only: what it refuses, a probe refuses.
    void open();
    // Decodes the whole stream once: its rate, channels and exact length; refuses a truncated one.
    void count();
    // Decodes the next frame into the pending buffer; false at the end of the stream.
    bool decodeNext();

    juce::String path() const { return file.getFullPathName(); }

    juce::File file;
    int audioStream;

    FormatPtr format;
    CodecPtr codec;
    PacketPtr packet;
    FramePtr frame;
    ResamplerPtr converter;
    // The channel layout and sample format the converter was built for; -1 means there is no
    // converter yet.
    AVChannelLayout converterInput {};
    int converterInputFormat = -1;
    // An index among all the container's streams, not a count among the audio streams.
    int streamIndex = -1;
    // Set once the decoder reports end of stream; decodeNext() then returns false until reset().
    bool finished = false;

    // Set by count().
    int sampleRate = 0;
    // 1 for mono, 2 for anything wider, which the converter mixes down.
    int outputChannels = 0;
    juce::int64 lengthInFrames = 0;

    // One plane per output channel. The planes only grow, so a larger frame reallocates and
    // smaller ones reuse the space.
    std::vector<float> pending[2];
    // pendingFrames is what the last frame converted to; pendingPosition is how many of those
    // read() has taken.
    int pendingFrames = 0, pendingPosition = 0;
    // Frames passed since open(): counted in count(), delivered in read(), and used for the time
    // quoted in error messages.
    juce::int64 position = 0;

private:
    [[noreturn]] void corrupt (const juce::String& why) const
    {
        throw RenderError { path() + " is truncated or corrupt: " + why };
    }
    [[noreturn]] void cannotRead (const juce::String& why) const
    {
        throw RenderError { "cannot read " + path() + ": " + why };
    }
    // Position over rate to one decimal, so 96000 frames at 48 kHz reads as 2.0; max(1, …) covers
    // a rate that is not yet known.
    juce::String secondsRead() const { return juce::String ((double) position / std::max (1, sampleRate), 1); }

    void reset();
    void openContainer();
    AVStream& chooseStream();
    void openCodec (const AVStream& stream);
    // Refuses a channel count or rate no real stream has, before anything is sized by it.
    void checkDeclaredFormat (int channels, int rate) const;

    void feedPacket();
    void takeStreamFormat();
    void setUpConverter();
    void convertFrame();

    void trimToEditList();
    double declaredSeconds() const;
    DecodedStream decodedStream() const;
};

void MediaFileReader::Decoder::checkFile() const
{
    quietFfmpegLog();
    if (! file.exists())
        throw RenderError { "input file not found: " + path() };
    if (file.isDirectory())
        throw RenderError { "input is a folder, not an audio file: " + path() };
}

void MediaFileReader::Decoder::open()
{
    // reset() leaves sampleRate, outputChannels and lengthInFrames alone. A reopen therefore keeps
    // what count() found, and takeStreamFormat() checks each frame's rate against it.
    reset();
    openContainer();
    auto& stream = chooseStream();
    openCodec (stream);
    // The packet and frame are allocated once and reused by every later open.
    if (packet == nullptr)
        packet.reset (av_packet_alloc());
    if (frame == nullptr)
        frame.reset (av_frame_alloc());
    if (packet == nullptr || frame == nullptr)
        cannotRead ("out of memory");
}

void MediaFileReader::Decoder::reset()
{
    format.reset();
    codec.reset();
    converter.reset();
    av_channel_layout_uninit (&converterInput);
    converterInputFormat = -1;
    finished = false;
    pendingFrames = pendingPosition = 0;
    position = 0;
}

void MediaFileReader::Decoder::openContainer()
{
    format = openFfmpegInput (file);
    if (format == nullptr)
        cannotRead ("not an audio or video file FFmpeg can decode (or a damaged one)");
    // Each audio stream's declared channels and rate are checked before avformat_find_stream_info
    // analyses the streams.
    for (unsigned int i = 0; i < format->nb_streams; ++i)
        if (const auto* p = format->streams[i]->codecpar; p->codec_type == AVMEDIA_TYPE_AUDIO)
            checkDeclaredFormat (p->ch_layout.nb_channels, p->sample_rate);
    if (avformat_find_stream_info (format.get(), nullptr) < 0)
        cannotRead ("not an audio or video file FFmpeg can decode (or a damaged one)");
}

// The audio stream `audioStream` counts to; every other stream is discarded.
AVStream& MediaFileReader::Decoder::chooseStream()
{
    std::vector<int> audioStreams;
    bool anyKnownStream = false;
    for (unsigned int i = 0; i < format->nb_streams; ++i)
    {
        // Every stream is discarded first and only the chosen one is restored, so the demuxer
        // skips the other streams' packets.
        format->streams[i]->discard = AVDISCARD_ALL;
        const auto type = format->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_AUDIO)
            audioStreams.push_back ((int) i);
        anyKnownStream = anyKnownStream || type == AVMEDIA_TYPE_AUDIO || type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_SUBTITLE;
    }
    // A container whose index is cut off (an MP4's moov) shows streams of no known kind, or none.
    if (! anyKnownStream)
        corrupt ("it holds no stream FFmpeg can read");
    if (audioStreams.empty())
        throw RenderError { path() + " has no audio stream" };
    // -1 and 0 both pick the first audio stream. With video at index 0 and audio at 1 and 2,
    // audioStream 1 gives streamIndex 2, and audioStream 2 is refused because the file has 2.
    const int chosen = std::max (0, audioStream);
    if (chosen >= (int) audioStreams.size())
        throw RenderError { path() + " has no audio stream " + juce::String (audioStream) + ": it has "
                            + juce::String ((int) audioStreams.size()) + " (counted from 0)" };
    streamIndex = audioStreams[(size_t) chosen];
    auto& stream = *format->streams[streamIndex];
    stream.discard = AVDISCARD_DEFAULT;
    return stream;
}

void MediaFileReader::Decoder::openCodec (const AVStream& stream)
{
    // Checked again on the chosen stream's parameters as they stand after the stream info was
    // read.
    checkDeclaredFormat (stream.codecpar->ch_layout.nb_channels, stream.codecpar->sample_rate);
    const auto* decoder = avcodec_find_decoder (stream.codecpar->codec_id);
    if (decoder == nullptr)
        cannotRead ("no decoder for its " + juce::String (avcodec_get_name (stream.codecpar->codec_id)) + " audio on this system");
    codec.reset (avcodec_alloc_context3 (decoder));
    if (codec == nullptr || avcodec_parameters_to_context (codec.get(), stream.codecpar) < 0)
        cannotRead ("out of memory");
    codec->pkt_timebase = stream.time_base;
    codec->thread_count = 1;
    // Corrupt data is an error, not concealed into plausible sound.
    codec->err_recognition |= AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_EXPLODE;
    if (const int error = avcodec_open2 (codec.get(), decoder, nullptr); error < 0)
        cannotRead ("the " + shortCodecName (decoder->id) + " decoder refused it (" + ffmpegErrorText (error) + ")");
}

void MediaFileReader::Decoder::checkDeclaredFormat (int channels, int rate) const
{
    // Zero channels and a rate of 0 pass here; takeStreamFormat() refuses them once a frame
    // arrives. Any other rate must lie in 1000 to 768000 Hz, so 500 Hz is refused and 96000 Hz
    // passes.
    if (channels < 0 || channels > kMaxChannels)
        throw RenderError { "unsupported channel count " + juce::String (channels) + " in " + path() };
    if (rate != 0 && ! (rate >= 1000 && rate <= 768000))
        throw RenderError { "invalid sample rate " + juce::String (rate) + " in " + path() };
}

bool MediaFileReader::Decoder::decodeNext()
{
    // The codec is asked for a frame first. EAGAIN means it needs another packet, EOF that the
    // flush is complete, and any other error means corruption. A frame that converts to nothing is
    // skipped rather than returned.
    while (! finished)
    {
        const int received = avcodec_receive_frame (codec.get(), frame.get());
        if (received == 0)
        {
            convertFrame();
            av_frame_unref (frame.get());
            if (pendingFrames > 0)
                return true;
        }
        else if (received == AVERROR_EOF)
            finished = true;
        else if (received != AVERROR (EAGAIN))
            corrupt ("cannot decode it at " + secondsRead() + " s (" + ffmpegErrorText (received) + ")");
        else
            feedPacket();
    }
    return false;
}

// Sends the decoder the chosen stream's next packet, or the end of the stream.
void MediaFileReader::Decoder::feedPacket()
{
    const int read = av_read_frame (format.get(), packet.get());
    if (read == AVERROR_EOF)
    {
        // A null packet starts the flush; the decoder then gives up its remaining frames and after
        // them AVERROR_EOF.
        avcodec_send_packet (codec.get(), nullptr);
        return;
    }
    if (read < 0)
        corrupt ("cannot read on from " + secondsRead() + " s (" + ffmpegErrorText (read) + ")");
    // Packets of other streams are dropped here as well as by the discard flags.
    if (packet->stream_index != streamIndex)
    {
        av_packet_unref (packet.get());
        return;
    }
    const int sent = avcodec_send_packet (codec.get(), packet.get());
    av_packet_unref (packet.get());
    if (sent < 0 && sent != AVERROR (EAGAIN))
        corrupt ("cannot decode it at " + secondsRead() + " s (" + ffmpegErrorText (sent) + ")");
}

// The first frame sets the stream's rate and channels; later frames must keep the rate.
void MediaFileReader::Decoder::takeStreamFormat()
{
    if (sampleRate == 0)
    {
        sampleRate = frame->sample_rate;
        // A 5.1 frame gives outputChannels 2 and a mono frame gives 1.
        outputChannels = std::min (2, frame->ch_layout.nb_channels);
        if (! (sampleRate >= 1000 && sampleRate <= 768000))
            throw RenderError { "invalid sample rate " + juce::String (sampleRate) + " in " + path() };
        if (outputChannels < 1)
            corrupt ("its audio has no channels");
    }
    else if (frame->sample_rate != sampleRate)
        throw RenderError { path() + " changes its sample rate mid-stream (" + juce::String (sampleRate) + " to "
                            + juce::String (frame->sample_rate) + " Hz)" };
}

// A converter from the frame's channels and sample format to planar float, kept while they stay.
void MediaFileReader::Decoder::setUpConverter()
{
    checkDeclaredFormat (frame->ch_layout.nb_channels, frame->sample_rate);
    AVChannelLayout input {};
    // An unspecified or inconsistent layout is replaced by FFmpeg's default layout for that
    // channel count, so the converter has a layout to mix from.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check (&frame->ch_layout) == 0)
        av_channel_layout_default (&input, frame->ch_layout.nb_channels);
    else if (av_channel_layout_copy (&input, &frame->ch_layout) < 0)
        cannotRead ("out of memory");

    // The converter is rebuilt only when the frame's sample format or layout differs from the one
    // it was made for.
    if (converter != nullptr && converterInputFormat == frame->format && av_channel_layout_compare (&input, &converterInput) == 0)
    {
        av_channel_layout_uninit (&input);
        return;
    }

    AVChannelLayout output {};
    av_channel_layout_default (&output, outputChannels);
    SwrContext* created = nullptr;
    // The rate is the same in and out, so the converter changes only the sample format and the
    // channel count.
    const int error = swr_alloc_set_opts2 (&created, &output, AV_SAMPLE_FMT_FLTP, sampleRate, &input,
                                           (AVSampleFormat) frame->format, sampleRate, 0, nullptr);
    converter.reset (created);
    av_channel_layout_uninit (&output);
    av_channel_layout_uninit (&converterInput);
    // converterInput takes over input's contents, so input is not uninitialised here.
    converterInput = input;
    converterInputFormat = frame->format;
    if (error < 0 || swr_init (converter.get()) < 0)
        cannotRead ("cannot convert its " + juce::String (input.nb_channels) + " channels of "
                    + juce::String (av_get_sample_fmt_name ((AVSampleFormat) frame->format)));
}

// Converts the decoded frame into the pending buffer.
void MediaFileReader::Decoder::convertFrame()
{
    // An empty frame leaves nothing pending, and decodeNext() moves on to the next one.
    if (frame->nb_samples <= 0)
    {
        pendingFrames = pendingPosition = 0;
        return;
    }
    takeStreamFormat();
    setUpConverter();

    // The planes are sized to the converter's bound for this many input samples; the frames
    // actually converted may be fewer.
    const int capacity = swr_get_out_samples (converter.get(), frame->nb_samples);
    if (capacity < 0)
        corrupt ("cannot convert its samples");
    for (int ch = 0; ch < outputChannels; ++ch)
        if ((int) pending[ch].size() < capacity)
            pending[ch].resize ((size_t) capacity);
    uint8_t* out[] = { (uint8_t*) pending[0].data(), (uint8_t*) pending[1].data() };
    const int converted = swr_convert (converter.get(), out, capacity, (const uint8_t**) frame->extended_data, frame->nb_samples);
    if (converted < 0)
        corrupt ("cannot convert its samples");
    pendingFrames = converted;
    pendingPosition = 0;
}

void MediaFileReader::Decoder::count()
{
    while (decodeNext())
    {
        // pendingFrames is zeroed after each frame so that its samples are counted once and not
        // left for read().
        lengthInFrames += pendingFrames;
        position += pendingFrames;
        pendingFrames = 0;
    }
    if (lengthInFrames == 0)
        corrupt ("it holds no decodable audio");
    // After the full pass, the length is trimmed to an MP4 edit list; the truncation verdict then
    // compares it with what the file declares.
    trimToEditList();
    if (const auto why = truncationVerdict (decodedStream()); why.isNotEmpty())
        corrupt (why);
}

// FFmpeg's MP4 demuxer trims the encoder's priming by the edit list but leaves the padding of
// the last frame, which the edit list's duration excludes: end there. (The edit list counts in
// the movie's time scale, often milliseconds, so this end is as exact as that.)
void MediaFileReader::Decoder::trimToEditList()
{
    const auto* stream = format->streams[streamIndex];
    if (std::strstr (format->iformat->name, "mp4") == nullptr || stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
        return;
    // Worked example: a duration of 10000 in a 1/1000 time base at 44100 Hz is 441000 frames.
    // 441600 decoded frames are 600 over, which is under half a second (22050), so the length
    // becomes 441000. A decoded length shorter than the declared one is kept as is.
    const auto declared = av_rescale_q (stream->duration, stream->time_base, { 1, sampleRate });
    if (declared < lengthInFrames && lengthInFrames - declared < sampleRate / 2)
        lengthInFrames = declared;
}

// The declared length in seconds, or a negative value when the file declares none worth
// trusting (an estimate from the bit rate, or a container duration shared with video).
double MediaFileReader::Decoder::declaredSeconds() const
{
    if (format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return -1.0;
    const auto* stream = format->streams[streamIndex];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return (double) stream->duration * av_q2d (stream->time_base);
    // The container's duration is used only when the file holds a single stream.
    if (format->nb_streams == 1 && format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return (double) format->duration / AV_TIME_BASE;
    return -1.0;
}

// What the counting pass found, for the truncation verdict.
DecodedStream MediaFileReader::Decoder::decodedStream() const
{
    DecodedStream s;
    s.decodedSeconds = (double) lengthInFrames / sampleRate;
    s.declaredSeconds = declaredSeconds();
    s.ogg = std::strcmp (format->iformat->name, "ogg") == 0;
    s.initialPadding = format->streams[streamIndex]->codecpar->initial_padding;
    s.sampleRate = sampleRate;
    if (s.ogg)
    {
        // For Ogg, the page chain is walked on a separate read of the file. unreadBytes is what
        // the demuxer left unread after the counting pass.
        s.pageEnd = oggPageEndOf (file);
        if (format->pb != nullptr)
            s.unreadBytes = avio_size (format->pb) - avio_tell (format->pb);
    }
    return s;
}

MediaFileReader::MediaFileReader (const juce::File& file, int audioStream) : decoder (std::make_unique<Decoder> (file, audioStream))
{
    // The second open() restarts decoding at the stream's start for read() and keeps the counted
    // rate, channels and length.
    decoder->checkFile();
    decoder->open();
    decoder->count();
    decoder->open();
}

MediaFileReader::~MediaFileReader() = default;

void MediaFileReader::probe (const juce::File& file, int audioStream)
{
    Decoder decoder (file, audioStream);
    decoder.checkFile();
    decoder.open();
}

double MediaFileReader::getSampleRate() const { return decoder->sampleRate; }
juce::int64 MediaFileReader::getLengthInFrames() const { return decoder->lengthInFrames; }
int MediaFileReader::getNumChannels() const { return decoder->outputChannels; }

int MediaFileReader::getBitsPerSample() const
{
    // Lossy codecs are reported as 24-bit. Otherwise it is the decoder's raw sample depth, or
    // failing that the width of its sample format, e.g. 16 for signed 16-bit.
    if (isLossy())
        return 24;
    if (decoder->codec->bits_per_raw_sample > 0)
        return decoder->codec->bits_per_raw_sample;
    return 8 * av_get_bytes_per_sample (decoder->codec->sample_fmt);
}

bool MediaFileReader::isFloatingPoint() const
{
    // A lossy stream never reports floating point, whatever format its decoder outputs.
    return ! isLossy() && isFloatFormat (decoder->codec->sample_fmt);
}

juce::String MediaFileReader::getDescription() const
{
    return shortCodecName (decoder->codec->codec_id);
}

bool MediaFileReader::isLossy() const
{
    const auto* descriptor = avcodec_descriptor_get (decoder->codec->codec_id);
    // A codec that FFmpeg has no descriptor for counts as not lossy.
    return descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_LOSSY) != 0;
}

int MediaFileReader::read (float* left, float* right, int maxFrames)
{
    auto& d = *decoder;
    int done = 0;
    // Reading stops at the counted length even when frames are still pending, which drops the
    // padding that trimToEditList() cut.
    while (done < maxFrames && d.position < d.lengthInFrames)
    {
        if (d.pendingPosition == d.pendingFrames)
        {
            // If decoding ends before the counted length, read() throws instead of returning
            // short.
            if (! d.decodeNext())
                throw RenderError { "cannot read the audio data of " + d.path() + ": it ended early" };
            continue;
        }
        // Each step copies the smallest of what the caller still wants, what is pending and what
        // remains. With 1152 frames pending and 4096 wanted, 1152 are copied and the loop decodes
        // the next frame.
        const int n = (int) std::min<juce::int64> ({ (juce::int64) (maxFrames - done),
                                                     (juce::int64) (d.pendingFrames - d.pendingPosition),
                                                     d.lengthInFrames - d.position });
        const float* source = d.pending[0].data() + d.pendingPosition;
        std::copy (source, source + n, left + done);
        // Mono copies its one plane to both outputs.
        if (d.outputChannels > 1)
            source = d.pending[1].data() + d.pendingPosition;
        std::copy (source, source + n, right + done);
        d.pendingPosition += n;
        d.position += n;
        done += n;
    }
    return done;
}

void MediaFileReader::rewind()
{
    // Reopens at the start; the counted values survive because reset() does not touch them.
    decoder->open();
}
} // namespace tavrin::render
