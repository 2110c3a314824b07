#pragma once

#include "gui/OlventLookAndFeel.h"

namespace tavrin::deliver
{
// The editor's look for the delivery window: its palette, buttons, menus and Roboto, with combo
// boxes drawn as flat boxes (the editor's are invisible, on its own artwork).
class DeliverLookAndFeel : public OlventLookAndFeel
{
public:
    DeliverLookAndFeel();

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
};
} // namespace tavrin::deliver
