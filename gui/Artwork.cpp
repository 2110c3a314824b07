/*
 * Turns SVG text embedded in the binary into drawables, one factory per picture; each call parses
 * afresh and returns a new drawable owned by the caller.
 */
#include "Artwork.h"

#include <BinaryData.h>

namespace
{
std::unique_ptr<juce::Drawable> drawableFromSvg (const char* data, int size)
{
    // Bad XML gives an empty pointer rather than an exception, so callers must test the result
    // before drawing.
    if (auto xml = juce::parseXML (juce::String::fromUTF8 (data, size)))
        return juce::Drawable::createFromSVG (*xml);
    return {};
}
} // namespace

std::unique_ptr<juce::Drawable> createEmblemDrawable()
{
    return drawableFromSvg (BinaryData::OlventEmblem_svg, BinaryData::OlventEmblem_svgSize);
}

std::unique_ptr<juce::Drawable> createWordmarkDrawable()
{
    return drawableFromSvg (BinaryData::TavrinQ7sWordmark_svg, BinaryData::TavrinQ7sWordmark_svgSize);
}
