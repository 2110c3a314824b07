/*
 * Creates the plug-in window, which scales the fixed-size GUI view as one piece to the window's
 * width. The constructor fixes the aspect ratio from the view's design size and reopens at the
 * scale stored in the parameter state. resized works out the scale, applies it as a transform and
 * stores it back. Command-1 and Command-2 switch tabs when the view has tabs.
 */
#include "PluginEditor.h"

#include "../processor/PluginProcessor.h"
#include "../processor/StateIDs.h"

TavrinQ7AudioProcessorEditor::TavrinQ7AudioProcessorEditor (TavrinQ7AudioProcessor& p)
    : AudioProcessorEditor (p), processor (p), view (p)
{
    // Read before the size limits are applied: applying them resizes the editor, which stores a scale.
    auto tree = processor.getValueTreeState().state;
    const auto storedRatio = (double) tree.getProperty (IDs::sizeRatio, 1.0);

    addAndMakeVisible (view);
    setResizable (true, true);

    // With tabs, the design height is the tab bar's depth plus 685; the width limits and the
    // stored ratio are both applied to this height.
    const int baseHeight = view.getTabs() != nullptr ? GUI::tabBarDepth + 685 : GUI::viewHeight;
    const double aspect = (double) GUI::viewWidth / (double) baseHeight;
    // Both height limits come from the width limits through the aspect ratio, so the fixed-ratio
    // constrainer never meets limits it cannot satisfy.
    setResizeLimits (minimumWidth, (int) (minimumWidth / aspect), maximumWidth, (int) (maximumWidth / aspect));
    getConstrainer()->setFixedAspectRatio (aspect);

    // A stored scale outside the window limits (or not a number) opens at the nearest limit.
    const auto minRatio = (float) minimumWidth / (float) GUI::viewWidth;
    const auto maxRatio = (float) maximumWidth / (float) GUI::viewWidth;
    // The ratio is clamped between 750 ÷ viewWidth and 20000 ÷ viewWidth; a NaN or infinite value
    // falls back to 1.0.
    const auto ratio = std::isfinite (storedRatio) ? juce::jlimit (minRatio, maxRatio, (float) storedRatio) : 1.0f;
    setSize ((int) ((float) GUI::viewWidth * ratio), (int) ((float) baseHeight * ratio));

    setWantsKeyboardFocus (true);
}

void TavrinQ7AudioProcessorEditor::resized()
{
    // Without this guard a zero view width would make the scale below infinite.
    if (getWidth() <= 0 || view.getWidth() <= 0)
        return;

    const float scale = (float) getWidth() / (float) view.getWidth();
    view.setTransform (juce::AffineTransform::scale (scale));
    // The view keeps its design size; only the transform changes how large it appears on screen.
    view.setBounds (0, 0, GUI::viewWidth, GUI::viewHeight);

    // Writing the scale into the state is what lets the constructor reopen the window at this
    // size.
    processor.getValueTreeState().state.setProperty (IDs::sizeRatio, (double) scale, nullptr);
}

bool TavrinQ7AudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    auto* tabs = view.getTabs();
    // Keys that are not handled return false, so they can still reach other handlers.
    if (tabs == nullptr || ! key.getModifiers().isCommandDown())
        return false;

    if (key.getKeyCode() == '1')
        tabs->setCurrentTabIndex (0);
    else if (key.getKeyCode() == '2')
        tabs->setCurrentTabIndex (1);
    else
        return false;

    return true;
}
