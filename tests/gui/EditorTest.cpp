/*
 * Tests the plugin editor against a real processor: the base layout, the tab bar's look, scaling
 * with the window, size limits, keyboard tab selection, and how tab, bypass and scale are kept in
 * the processor's value tree so they survive closing and reopening the editor or restoring a
 * session. Several tests change state from another thread and then pump the message loop,
 * expecting the editor to show the change only there and nothing to reach listeners of an editor
 * already destroyed.
 */
#include "GuiTestUtils.h"

#include "gui/OlventColours.h"
#include "processor/StateIDs.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tavrin::test;

namespace
{
// The processor's value tree, where the editor keeps size ratio, selected tab and bypass between
// openings.
juce::ValueTree stateOf (TavrinQ7AudioProcessor& p)
{
    return p.getValueTreeState().state;
}

// Sends the digit with the command modifier, as a user choosing a tab from the keyboard; returns
// whether the editor handled the key.
bool pressCommand (TavrinQ7AudioProcessorEditor& editor, int key)
{
    return editor.keyPressed (juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0));
}
} // namespace

TEST (Editor, BaseLayout)
{
    TavrinQ7AudioProcessor processor;
    auto editor = openEditor (processor);
    auto& view = editor->getView();

    // The base size is 1000 by 710 and the view has the same bounds; larger windows scale the view
    // instead of resizing it, as the scale test shows.
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_EQ (editor->getHeight(), 710);
    EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 1000, 710));

    EXPECT_EQ (view.getTitleMenu().getBounds(), juce::Rectangle<int> (17, 5, 185, 38));
    EXPECT_EQ (view.getTitleMenu().getComboBox().getBounds(), juce::Rectangle<int> (0, 0, 185, 38));
    EXPECT_EQ (view.getBypassButton().getBounds(), juce::Rectangle<int> (888, 7, 95, 38));
    EXPECT_EQ (view.getPresetBar().getBounds(), juce::Rectangle<int> (484, 7, 325, 38));
    ASSERT_NE (view.getTabs(), nullptr);
    EXPECT_EQ (view.getTabs()->getBounds(), juce::Rectangle<int> (5, 66, 990, 608));
    EXPECT_EQ (view.getTabs()->getTabBarDepth(), 25);
    EXPECT_EQ (view.getAboutPanel().getBounds().getWidth(), 310);
    EXPECT_EQ (view.getAboutPanel().getBounds().getHeight(), 100);

    // The page fills the tabbed area below its 25-pixel bar: 608 minus 25 is 583 high, and the
    // full 990 wide.
    auto* page = view.getTabs()->getCurrentContentComponent();
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getWidth(), 990);
    EXPECT_EQ (page->getHeight(), 583);

    const juce::StringArray names { "PROCESSING", "LOUDNESS", "CODEC" };
    EXPECT_EQ (view.getTabs()->getTabNames(), names);
    EXPECT_EQ (view.getVersionText(), "Version 1.0.21 Intel");
}

// The tabbed body sets the tab outline transparent: no tab, front or not, has a frame, and no line
// runs along the bottom of the tab bar.
TEST (Editor, TabsHaveNoOutline)
{
    TavrinQ7AudioProcessor processor;
    auto editor = openEditor (processor);
    auto& bar = editor->getView().getTabs()->getTabbedButtonBar();
    for (int i = 0; i < bar.getNumTabs(); ++i)
    {
        SCOPED_TRACE (i);
        auto& tab = *bar.getTabButton (i);
        const auto image = tab.createComponentSnapshot (tab.getLocalBounds(), true, 1.0f);
        // Snapshots at scale 1 so image pixels match component coordinates.
        const int w = image.getWidth(), h = image.getHeight();
        // Each edge pixel against its neighbour two pixels inside (the fill runs top to bottom).
        struct Edge
        {
            juce::Point<int> edge, inside;
            int tolerance;
        };
        // The top edge at (3, 0) may differ by 4 because the fill changes from top to bottom; the
        // side edges, compared along one row, must match exactly.
        for (const auto& e : { Edge { { 3, 0 }, { 3, 1 }, 4 }, Edge { { 0, h / 2 }, { 2, h / 2 }, 0 },
                               Edge { { w - 1, h / 2 }, { w - 3, h / 2 }, 0 } })
            EXPECT_TRUE (coloursClose (image.getPixelAt (e.edge.x, e.edge.y), image.getPixelAt (e.inside.x, e.inside.y),
                                       e.tolerance))
                << e.edge.toString() << " " << image.getPixelAt (e.edge.x, e.edge.y).toDisplayString (true) << " against "
                << image.getPixelAt (e.inside.x, e.inside.y).toDisplayString (true);
    }

    auto& view = editor->getView();
    const auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    // The bar's last row in view coordinates, compared at x 900, right of the tabs, with the row
    // two above it.
    const auto barBottom = view.getLocalArea (&bar, bar.getLocalBounds()).getBottom() - 1;
    EXPECT_TRUE (coloursClose (image.getPixelAt (900, barBottom), image.getPixelAt (900, barBottom - 2)))
        << image.getPixelAt (900, barBottom).toDisplayString (true);
}

TEST (Editor, ScaleFollowsTheWidthAndIsReopened)
{
    TavrinQ7AudioProcessor processor;
    {
        auto editor = openEditor (processor);
        // 1500 is 1.5 times the base width, so the view gets a 1.5 scale transform while keeping
        // its 1000 by 710 bounds, and the ratio 1.5 is stored.
        editor->setSize (1500, 1065);
        const auto transform = editor->getView().getTransform();
        EXPECT_FLOAT_EQ (transform.mat00, 1.5f);
        EXPECT_FLOAT_EQ (transform.mat11, 1.5f);
        EXPECT_EQ (editor->getView().getBounds(), juce::Rectangle<int> (0, 0, 1000, 710));
        EXPECT_DOUBLE_EQ ((double) stateOf (processor).getProperty (IDs::sizeRatio), 1.5);
    }
    // A new editor for the same processor reads the stored ratio and opens at 1500 by 1065.
    auto reopened = openEditor (processor);
    EXPECT_EQ (reopened->getWidth(), 1500);
    EXPECT_EQ (reopened->getHeight(), 1065);
}

TEST (Editor, WindowKeepsItsAspectAndMinimumWidth)
{
    TavrinQ7AudioProcessor processor;
    auto editor = openEditor (processor);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 750);
    EXPECT_EQ (constrainer->getMaximumWidth(), 20000);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1000.0 / 710.0);

    // A 400-wide request is raised to the 750 minimum, the height follows the 1000:710 aspect, 750
    // times 0.71 is 532.5, and the ratio 0.75 is stored.
    editor->setBoundsConstrained ({ 0, 0, 400, 284 });
    EXPECT_EQ (editor->getWidth(), 750);
    EXPECT_NEAR (editor->getHeight(), 532.5, 1.0);
    EXPECT_DOUBLE_EQ ((double) stateOf (processor).getProperty (IDs::sizeRatio), 0.75);
}

TEST (Editor, StoredScaleOutsideTheWindowLimitsOpensAtTheLimit)
{
    TavrinQ7AudioProcessor processor;
    // A stored ratio of 0 would mean a zero-width window; the editor opens at the 750 minimum
    // instead.
    stateOf (processor).setProperty (IDs::sizeRatio, 0.0, nullptr);
    auto editor = openEditor (processor);
    EXPECT_EQ (editor->getWidth(), 750);
}

TEST (Editor, CommandDigitsSelectTabs)
{
    TavrinQ7AudioProcessor processor;
    auto editor = openEditor (processor);
    auto& tabs = *editor->getView().getTabs();

    EXPECT_TRUE (pressCommand (*editor, '2'));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);
    EXPECT_EQ ((int) stateOf (processor).getProperty (IDs::selectedTab), 1);

    EXPECT_TRUE (pressCommand (*editor, '1'));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);

    // Command-3 is not handled although three tabs exist, and a digit without the command modifier
    // is not handled either; the tab stays at the first.
    EXPECT_FALSE (pressCommand (*editor, '3'));
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('2')));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
}

TEST (Editor, SelectedTabSurvivesReopening)
{
    TavrinQ7AudioProcessor processor;
    {
        auto editor = openEditor (processor);
        editor->getView().getTabs()->setCurrentTabIndex (2);
        // Changing the tab writes its index into the tree at once, without pumping.
        EXPECT_EQ ((int) stateOf (processor).getProperty (IDs::selectedTab), 2);
    }
    auto reopened = openEditor (processor);
    EXPECT_EQ (reopened->getView().getTabs()->getCurrentTabIndex(), 2);
    EXPECT_EQ (reopened->getView().getTabs()->getCurrentTabName(), "CODEC");
}

TEST (Editor, BypassButtonEngagesBypassShadesTheTabBarAndSurvivesReopening)
{
    TavrinQ7AudioProcessor processor;
    const auto barPixel = juce::Point<int> (700, 75);  // on the tab bar, right of the tabs
    const auto pagePixel = juce::Point<int> (500, 100); // top 13 pixels of the page
    const auto lowerPagePixel = juce::Point<int> (500, 110);
    {
        auto editor = openEditor (processor);
        auto& view = editor->getView();
        const auto barBefore = pixelAt (view, barPixel.x, barPixel.y);
        const auto pageBefore = pixelAt (view, pagePixel.x, pagePixel.y);

        view.getBypassButton().triggerClick();
        // After the click the bypassed flag and the stored toggle are both set; the bar pixel and
        // the page pixel in the top strip change shade, while the pixel lower on the page keeps
        // its colour.
        pumpMessages (40);

        EXPECT_TRUE (processor.bypassed.load());
        EXPECT_TRUE ((bool) stateOf (processor).getProperty (IDs::bypassToggle));
        EXPECT_FALSE (coloursClose (pixelAt (view, barPixel.x, barPixel.y), barBefore));
        EXPECT_FALSE (coloursClose (pixelAt (view, pagePixel.x, pagePixel.y), pageBefore));
        EXPECT_TRUE (coloursClose (pixelAt (view, lowerPagePixel.x, lowerPagePixel.y), pageBefore));
    }
    // The reopened editor's button reads the stored toggle; clicking it again clears both the flag
    // and the stored toggle.
    auto reopened = openEditor (processor);
    EXPECT_TRUE (reopened->getView().getBypassButton().getToggleState());

    reopened->getView().getBypassButton().triggerClick();
    pumpUntil ([&processor] { return ! processor.bypassed.load(); });
    EXPECT_FALSE (processor.bypassed.load());
    EXPECT_FALSE ((bool) stateOf (processor).getProperty (IDs::bypassToggle));
}

TEST (Editor, SessionRestoreSwitchesTabBypassAndLevelsFeedAtOnce)
{
    TavrinQ7AudioProcessor saved;
    stateOf (saved).setProperty (IDs::selectedTab, 1, nullptr);
    stateOf (saved).setProperty (IDs::bypassToggle, true, nullptr);
    // levelsToggleA in the saved tree is expected to turn on the processor's levelsShowOutput flag
    // after restore.
    stateOf (saved).setProperty (IDs::levelsToggleA, true, nullptr);
    juce::MemoryBlock session;
    saved.getStateInformation (session);

    TavrinQ7AudioProcessor processor;
    auto editor = openEditor (processor);
    auto& view = editor->getView();
    ASSERT_EQ (view.getTabs()->getCurrentTabIndex(), 0);
    ASSERT_FALSE (processor.levelsShowOutput.load());

    // Restored on the message thread while an editor is open, the tab, the bypass button and the
    // processor's flags are all updated before the checks, with no pumping in between.
    processor.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (view.getTabs()->getCurrentTabIndex(), 1);
    EXPECT_TRUE (view.getBypassButton().getToggleState());
    EXPECT_TRUE (processor.bypassed.load());
    EXPECT_TRUE (processor.levelsShowOutput.load());

    // The tab choice keeps being written into the restored tree.
    view.getTabs()->setCurrentTabIndex (2);
    EXPECT_EQ ((int) stateOf (processor).getProperty (IDs::selectedTab), 2);
}

TEST (Editor, SessionRestoredOnAnotherThreadIsShownOnTheMessageThread)
{
    TavrinQ7AudioProcessor saved;
    stateOf (saved).setProperty (IDs::selectedTab, 2, nullptr);
    juce::MemoryBlock session;
    saved.getStateInformation (session);

    TavrinQ7AudioProcessor processor;
    auto editor = openEditor (processor);
    // Restored from a thread other than the message thread; the tab change is expected only once
    // the message loop runs.
    std::thread host ([&] { processor.setStateInformation (session.getData(), (int) session.getSize()); });
    host.join();
    pumpUntil ([&editor] { return editor->getView().getTabs()->getCurrentTabIndex() == 2; });
    EXPECT_EQ (editor->getView().getTabs()->getCurrentTabIndex(), 2);
}

TEST (Editor, TitleMenuHoverAndArrow)
{
    TavrinQ7AudioProcessor processor;
    auto editor = openEditor (processor);
    auto& title = editor->getView().getTitleMenu();
    EXPECT_EQ (title.getComboBox().getNumItems(), 1);
    EXPECT_EQ (title.getComboBox().getItemText (0), "About");
    EXPECT_EQ (title.getComboBox().getSelectedId(), 0);

    // The arrow sits centred in the space right of "TavrinQ7s", 2 pixels below the middle.
    const auto image = title.createComponentSnapshot (title.getLocalBounds());
    // Counts blue pixels along row 21, two below the middle of the 38-high menu, from x 120 to
    // 184; more than three means the arrow was drawn there.
    int arrowPixels = 0;
    for (int x = 120; x < 185; ++x)
        if (coloursClose (image.getPixelAt (x, 21).withAlpha (1.0f), olventColours::blue.withAlpha (1.0f), 20))
            ++arrowPixels;
    EXPECT_GT (arrowPixels, 3);
}

TEST (Editor, HostAutomationAfterTheEditorIsClosedReachesNoDestroyedListener)
{
    // Held by pointer so the processor outlives both editors and the threads that walk its
    // parameter list.
    auto processor = std::make_unique<TavrinQ7AudioProcessor>();
    auto editor = openEditor (*processor);
    editor->getView().getTabs()->setCurrentTabIndex (1);
    // The editor is closed after a tab change; from here the test has nothing to check beyond
    // finishing without a crash.
    editor.reset();

    const auto& parameters = static_cast<juce::AudioProcessor&> (*processor).getParameters();
    std::thread host ([&parameters] {
        for (int round = 0; round < 50; ++round)
            for (auto* p : parameters)
                p->setValueNotifyingHost ((float) (round % 5) / 4.0f);
    });
    host.join();
    pumpMessages (60);

    // And once more while an editor is open and then closed.
    editor = openEditor (*processor);
    // This time the updates run while an editor is open and messages are pumped, and the editor is
    // closed with updates possibly still queued.
    std::thread again ([&parameters] {
        for (int round = 0; round < 50; ++round)
            for (auto* p : parameters)
                p->setValueNotifyingHost ((float) (round % 3) / 2.0f);
    });
    pumpMessages (30);
    again.join();
    editor.reset();
    pumpMessages (60);
    SUCCEED();
}
