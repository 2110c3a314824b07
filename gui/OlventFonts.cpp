/*
 * Creates the Roboto typeface once, in a function-local static, and hands out fonts of it at a
 * given point height.
 */
#include "OlventFonts.h"

#include <BinaryData.h>

juce::Typeface::Ptr getRoboto()
{
    static const juce::Typeface::Ptr roboto =
        juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoRegular_ttf, (size_t) BinaryData::RobotoRegular_ttfSize);
    return roboto;
}

juce::Font robotoFont (float points)
{
    return juce::Font (getRoboto()).withPointHeight (points);
}
