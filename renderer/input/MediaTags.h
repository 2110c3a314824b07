#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// The tags copied from the input to the output, where both containers carry them.
struct MediaTags
{
    juce::String title, artist, album, comment;

    bool isEmpty() const { return title.isEmpty() && artist.isEmpty() && album.isEmpty() && comment.isEmpty(); }
};

// The file's tags as FFmpeg's libraries read them (container, then audio stream); empty when the
// file has none or cannot be opened.
MediaTags readMediaTags (const juce::File& file);
} // namespace tavrin::render
