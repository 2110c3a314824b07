#include "input/MediaTags.h"

#include "input/Ffmpeg.h"

namespace tavrin::render
{
namespace
{
// The first of the dictionaries that holds the key (FFmpeg matches keys ignoring case).
juce::String lookUp (const char* key, std::initializer_list<const AVDictionary*> dictionaries)
{
    for (const auto* dictionary : dictionaries)
        if (const auto* entry = av_dict_get (dictionary, key, nullptr, 0); entry != nullptr && entry->value[0] != 0)
            return juce::String::fromUTF8 (entry->value);
    return {};
}
} // namespace

MediaTags readMediaTags (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    const auto format = openFfmpegInput (file);
    if (format == nullptr)
        return {};

    // Ogg keeps its comments on the stream, the other containers on the file.
    const AVDictionary* streamTags = nullptr;
    for (unsigned int i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
        {
            streamTags = format->streams[i]->metadata;
            break;
        }

    const auto tag = [&] (const char* key) { return lookUp (key, { format->metadata, streamTags }); };
    return { tag ("title"), tag ("artist"), tag ("album"), tag ("comment") };
}
} // namespace tavrin::render
