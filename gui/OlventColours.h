/*
 * Shared colour constants for the editor. Each value carries its alpha in the top byte, so
 * constants whose top byte is below ff, such as transLightGrey, blend with whatever is painted
 * beneath them.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's palette (ARGB).
namespace olventColours
{
inline const juce::Colour blue { 0xfa3682d9 };
inline const juce::Colour grey { 0xe1868686 };
inline const juce::Colour darkGrey { 0xff424242 };
inline const juce::Colour lightGrey { 0xe1555555 };
inline const juce::Colour brightGrey { 0xffb9b9be };
inline const juce::Colour transLightGrey { 0x506b6b6b };
inline const juce::Colour transBlueGrey { 0x7851575e };
inline const juce::Colour clearGrey { 0xfa6b6b6b };
inline const juce::Colour blueGrey { 0xff51575e };
inline const juce::Colour softblack { 0xff13161a };
inline const juce::Colour lightBlack { 0xff2d2d2d };
inline const juce::Colour yellow { 0xaaa4996e };
inline const juce::Colour orange { 0xfffcb83f };
inline const juce::Colour red { 0xccc92c1e };
} // namespace olventColours
