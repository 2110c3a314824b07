#pragma once

#include <juce_core/juce_core.h>

namespace tavrin::render
{
// A failure the user can act on; the message is one line, without the program name.
struct RenderError
{
    juce::String message;
};
} // namespace tavrin::render
