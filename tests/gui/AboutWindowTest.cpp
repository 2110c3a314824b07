/*
 * Checks the About window opened from the title menu, the About panel's layout, and that
 * SafeAlertWindow lets go of its look-and-feel and its children when destroyed. The first test
 * drives the title combo box synchronously, saves a PNG snapshot of the window under the build
 * directory, chooses About again to see the old window destroyed and a new modal one made, then
 * dismisses it with Escape.
 */
#include "GuiTestUtils.h"

#include "gui/AboutAlertWindow.h"
#include "gui/OlventColours.h"
#include "gui/SafeAlertWindow.h"

#include <gtest/gtest.h>

using namespace tavrin::test;

TEST (AboutWindow, ChoosingAboutOpensOneWindowAndLeavesTheTitleMenuUnselected)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (ctest runs this under xvfb-run as gui_on_display)";

    TavrinQ7AudioProcessor processor;
    auto editor = openEditor (processor);
    auto& view = editor->getView();
    auto& combo = view.getTitleMenu().getComboBox();

    // Sending the notification synchronously lets the view react before the next line, so the
    // window exists without pumping messages.
    combo.setSelectedId (OlventTitleMenu::aboutItemId, juce::sendNotificationSync);
    auto* first = view.getAboutWindow();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isCurrentlyModal());
    // The menu falls back to no selection, which lets the same About item be chosen again further
    // down.
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (combo.getNumItems(), 1);
    EXPECT_EQ (view.getAboutPanel().getLabel().getText(), view.getVersionText());
    EXPECT_EQ (view.getVersionText(), "Version 1.0.21 Intel");

    // A picture of the box for people to look at.
    const auto picture = first->createComponentSnapshot (first->getLocalBounds());
    const auto pictureFile = juce::File (TAVRIN_BUILD_DIR).getChildFile ("screenshots/about.png");
    pictureFile.getParentDirectory().createDirectory();
    // Deleting first makes the stream write a fresh picture; a FileOutputStream on an existing
    // file would append to it.
    pictureFile.deleteFile();
    juce::FileOutputStream out (pictureFile);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));

    // The safe pointer turns null once the first window is deleted, which shows that choosing
    // About again replaces the window rather than stacking a second one.
    juce::Component::SafePointer<juce::Component> firstWindow (first);
    combo.setSelectedId (OlventTitleMenu::aboutItemId, juce::sendNotificationSync);
    pumpMessages();
    EXPECT_EQ (firstWindow.getComponent(), nullptr);
    auto* second = view.getAboutWindow();
    ASSERT_NE (second, nullptr);
    EXPECT_TRUE (second->isVisible());
    EXPECT_TRUE (second->isCurrentlyModal());

    // Escape dismisses it as "Ok" does: hidden, still owned by the view.
    static_cast<juce::Component*> (second)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();
    EXPECT_EQ (view.getAboutWindow(), second);
    EXPECT_FALSE (second->isVisible());
    EXPECT_FALSE (second->isCurrentlyModal());
}

TEST (AboutWindow, PanelLayout)
{
    // At 310 by 100 the label takes the right half of the top row and the link the whole bottom
    // row.
    OlventAbout panel;
    panel.setSize (310, 100);
    EXPECT_EQ (panel.getLabel().getBounds(), juce::Rectangle<int> (155, 0, 155, 50));
    EXPECT_EQ (panel.getLink().getBounds(), juce::Rectangle<int> (0, 50, 310, 50));
}

TEST (SafeAlertWindow, LetsGoOfItsLookAndFeelBeforeDestruction)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    // Declared outside the block so it can be checked after the window is gone; null then means
    // the window's children were deleted with it.
    juce::Component::SafePointer<juce::Component> button;
    {
        SafeAlertWindow window ("Title", "Message", juce::MessageBoxIconType::InfoIcon, nullptr);
        window.addButton ("Ok", 0);
        button = window.getChildComponent (0);
        ASSERT_NE (button.getComponent(), nullptr);
        EXPECT_NE (dynamic_cast<OlventLookAndFeel*> (&window.getLookAndFeel()), nullptr);
        EXPECT_EQ (window.findColour (juce::AlertWindow::backgroundColourId), olventColours::darkGrey);
    }
    EXPECT_EQ (button.getComponent(), nullptr);
}
