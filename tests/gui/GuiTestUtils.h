#pragma once

#include "gui/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tavrin::test
{
// Runs the message loop for a while, so that timers, async updates and posted clicks happen.
inline void pumpMessages (int milliseconds = 60)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until `done` holds or the timeout passes (a loaded machine may be slow
// to fire timers); returns whether it holds.
template <typename Condition>
bool pumpUntil (Condition&& done, int timeoutMilliseconds = 5000)
{
    for (int waited = 0; ! done() && waited < timeoutMilliseconds; waited += 10)
        pumpMessages (10);
    return done();
}

// Windows (alert boxes, menus) need an X display; tests of them skip without one.
inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

inline std::unique_ptr<TavrinQ7AudioProcessorEditor> openEditor (TavrinQ7AudioProcessor& processor)
{
    return std::unique_ptr<TavrinQ7AudioProcessorEditor> (
        dynamic_cast<TavrinQ7AudioProcessorEditor*> (processor.createEditor()));
}

// The colour of one pixel of a component painted into an image at its own size.
inline juce::Colour pixelAt (juce::Component& component, int x, int y)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (x, y);
}

inline bool coloursClose (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    auto near = [tolerance] (int p, int q) { return std::abs (p - q) <= tolerance; };
    return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) && near (a.getBlue(), b.getBlue())
        && near (a.getAlpha(), b.getAlpha());
}
} // namespace tavrin::test
