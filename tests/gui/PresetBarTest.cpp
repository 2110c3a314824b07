/*
 * Drives the preset bar of an opened editor against a real processor and its preset manager. It
 * checks the bar's child layout and accessible titles, the rows of the popup menu it builds, and
 * saving, reloading and stepping presets. On a display it also checks opening the menu by mouse.
 * The fixture builds a processor, editor, bar and manager for each test, and menu checks flatten a
 * juce::PopupMenu into MenuRow values with rowsOf and reach submenus with submenuNamed. Tests that
 * save into the default preset directory delete their files at the end, because later tests expect
 * that folder to hold no user presets or exactly the ones they saved.
 */
#include "GuiTestUtils.h"

#include "processor/StateIDs.h"

#include <gtest/gtest.h>

using namespace tavrin::test;
using tavrin::PresetManagerComponent;

namespace
{
// Plain copy of one popup menu item, so tests can compare rows by value without keeping the
// juce::PopupMenu::Item.
struct MenuRow
{
    juce::String text;
    bool separator = false;
    bool enabled = true;
    bool ticked = false;
    bool submenu = false;
};

// Flattens only the top level of menu, in item order: the iterator is not recursive, so submenu
// contents are not visited and are only flagged by MenuRow::submenu.
std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.text, item.isSeparator, item.isEnabled, item.isTicked, item.subMenu != nullptr });
    }
    return rows;
}

// Returns the submenu of the first top-level item whose text equals name exactly, or nullptr when
// no item matches or the matching item has no submenu. Callers dereference the result directly, so
// the name must be present.
const juce::PopupMenu* submenuNamed (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name)
            return it.getItem().subMenu.get();
    return nullptr;
}

// Members are initialised in declaration order: first the processor, then the editor opened on it,
// then references into both. Reordering them would bind bar or manager before their owners exist.
struct PresetBarFixture : ::testing::Test
{
    TavrinQ7AudioProcessor processor;
    std::unique_ptr<TavrinQ7AudioProcessorEditor> editor = openEditor (processor);
    PresetManagerComponent& bar = editor->getView().getPresetBar();
    tavrin::PresetManager& manager = processor.getPresetManager();
};
} // namespace

TEST_F (PresetBarFixture, LayoutAtHeaderSize)
{
    // The four children sit edge to edge in one row inset by one pixel: 1+37=38, 38+189=227 and
    // 227+48=275, so the next button ends at 275+48=323.
    EXPECT_EQ (bar.getExpandButton().getBounds(), juce::Rectangle<int> (1, 1, 37, 36));
    EXPECT_EQ (bar.getNameLabel().getBounds(), juce::Rectangle<int> (38, 1, 189, 36));
    EXPECT_EQ (bar.getPreviousButton().getBounds(), juce::Rectangle<int> (227, 1, 48, 36));
    EXPECT_EQ (bar.getNextButton().getBounds(), juce::Rectangle<int> (275, 1, 48, 36));

    // The menu opens from the expand arrow and the name, not from the step arrows.
    const auto nameArea = bar.getNameArea();
    EXPECT_TRUE (nameArea.contains (bar.getExpandButton().getBounds()));
    EXPECT_TRUE (nameArea.contains (bar.getNameLabel().getBounds()));
    EXPECT_FALSE (nameArea.intersects (bar.getPreviousButton().getBounds()));
    EXPECT_FALSE (nameArea.intersects (bar.getNextButton().getBounds()));
}

TEST_F (PresetBarFixture, ShowsTheCurrentPresetNameAndAccessibleTitles)
{
    // A fresh processor starts on the factory preset default_-16LUFS, and the factory menu and
    // arrow tests rely on the same starting name.
    EXPECT_EQ (bar.getNameLabel().getText(), "default_-16LUFS");
    EXPECT_EQ (bar.getTitle(), "Preset Manager Dropdown");
    EXPECT_EQ (bar.getPreviousButton().getTitle(), "Previous preset");
    EXPECT_EQ (bar.getNextButton().getTitle(), "Next preset");
    EXPECT_EQ (bar.getExpandButton().getTitle(), "Expand preset menu");
}

TEST_F (PresetBarFixture, MenuLayout)
{
    const auto menu = bar.createMenu();
    const auto rows = rowsOf (menu);
    // The top level holds the two submenus, a separator, the save and load actions, another
    // separator, then reload and open-folder. The bool marks separators, whose text is empty.
    const std::vector<std::pair<juce::String, bool>> expected {
        { "Default Presets", false }, { "User Presets", false }, { "", true }, { "Save preset", false },
        { "Load preset", false }, { "", true }, { "Reload current preset from disk", false },
        { "Open presets folder", false },
    };
    // ASSERT stops the test on a size mismatch, so the indexed loop never reads past either
    // vector; the streamed index names the failing row.
    ASSERT_EQ (rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].text, expected[i].first) << i;
        EXPECT_EQ (rows[i].separator, expected[i].second) << i;
    }
    EXPECT_TRUE (rows[0].submenu);
    EXPECT_TRUE (rows[1].submenu);
}

TEST_F (PresetBarFixture, SavingMakesAUserPresetThatTheMenuTicks)
{
    const auto file = tavrin::PresetManager::getDefaultDirectory().getChildFile ("Live.tprst");

    // 0.2 is a normalised value; the file check below expects the parameter's range to store it as
    // 7.0 in the saved attribute.
    processor.getValueTreeState().getParameter ("Drive")->setValueNotifyingHost (0.2f);
    // savePresetTo writes straight to the given file, with no dialog, and makes that file the
    // current preset.
    bar.savePresetTo (file);

    // The preset bookkeeping lives as properties on the state tree: the name is the file name
    // without its extension, the directory property holds the file's full path, and the preset is
    // marked as not a factory one.
    auto tree = processor.getValueTreeState().state;
    EXPECT_EQ (tree.getProperty (IDs::currentPreset).toString(), "Live");
    EXPECT_EQ (tree.getProperty (IDs::currentPresetDirectory).toString(), file.getFullPathName());
    EXPECT_FALSE ((bool) tree.getProperty (IDs::isDefaultPreset));
    EXPECT_EQ (tree.getProperty (IDs::version).toString(), "1.0.21");
    EXPECT_EQ (bar.getNameLabel().getText(), "Live");

    // The saved file is XML with one child per parameter, each carrying id and value attributes.
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TAVRINQ9s_PRESET");
    auto* drive = xml->getChildByAttribute ("id", "Drive");
    ASSERT_NE (drive, nullptr);
    EXPECT_FLOAT_EQ ((float) drive->getDoubleAttribute ("value"), 7.0f);

    // "Live" is ticked under the user presets, nothing under the factory presets.
    const auto menu = bar.createMenu();
    for (const auto& row : rowsOf (*submenuNamed (menu, "Default Presets")))
        EXPECT_FALSE (row.ticked) << row.text;
    const auto userRows = rowsOf (*submenuNamed (menu, "User Presets"));
    ASSERT_EQ (userRows.size(), 1u);
    EXPECT_EQ (userRows[0].text, "Live");
    EXPECT_TRUE (userRows[0].ticked);

    file.deleteFile();
}

TEST_F (PresetBarFixture, FactoryMenuListsEveryFactoryPresetWithTheCurrentOneTicked)
{
    const auto menu = bar.createMenu();
    const auto rows = rowsOf (*submenuNamed (menu, "Default Presets"));
    // There are seventeen factory presets with default_-16LUFS third; exactly that one is ticked
    // and none is disabled.
    ASSERT_EQ (rows.size(), 17u);
    EXPECT_EQ (rows[2].text, "default_-16LUFS");
    for (const auto& row : rows)
    {
        EXPECT_TRUE (row.enabled);
        EXPECT_EQ (row.ticked, row.text == "default_-16LUFS") << row.text;
    }
}

TEST_F (PresetBarFixture, ArrowsStepThroughTheFactoryPresetsAndWrapAround)
{
    // Each case loads a factory preset, presses one arrow and names the preset expected next.
    // Together the cases fix part of the factory order: CG_Smooth_-10LUFS is first,
    // TalkShow_Natural_-16LUFS is last, and default_-16LUFS sits between CG_Smooth_-16LUFS and
    // Heavy_-10LUFS. Stepping back from the first or forward from the last wraps to the other end.
    struct Case { const char* current; bool forward; const char* expected; };
    const Case cases[] = {
        { "default_-16LUFS", false, "CG_Smooth_-16LUFS" },
        { "default_-16LUFS", true, "Heavy_-10LUFS" },
        { "CG_Smooth_-10LUFS", false, "TalkShow_Natural_-16LUFS" },
        { "TalkShow_Natural_-16LUFS", true, "CG_Smooth_-10LUFS" },
    };
    for (const auto& c : cases)
    {
        manager.loadDefaultPreset (c.current);
        // The ASSERT guards each case's starting point: loading must already have updated the
        // label before any messages are pumped.
        ASSERT_EQ (bar.getNameLabel().getText(), c.current);
        (c.forward ? bar.getNextButton() : bar.getPreviousButton()).triggerClick();
        // triggerClick only posts the click as a message, so messages are pumped before the result
        // is checked.
        pumpMessages (30);
        EXPECT_EQ (manager.currentPreset.toString(), c.expected) << c.current << (c.forward ? " next" : " previous");
        EXPECT_EQ (bar.getNameLabel().getText(), c.expected);
        EXPECT_TRUE ((bool) manager.isDefaultPreset.getValue());
    }
}

TEST_F (PresetBarFixture, WithNoUserPresetsLeftTheArrowsDoNothing)
{
    // A user preset name with no file behind it, and no saved user presets, leaves stepping
    // nothing to move to. Both directions must then leave the whole state tree unchanged, not just
    // the name.
    manager.currentPreset = "Gone";
    manager.isDefaultPreset = false;
    const auto before = processor.getValueTreeState().state.createCopy();

    bar.stepPreset (true);
    bar.stepPreset (false);
    EXPECT_TRUE (processor.getValueTreeState().state.isEquivalentTo (before));

    const auto rows = rowsOf (*submenuNamed (bar.createMenu(), "User Presets"));
    ASSERT_EQ (rows.size(), 1u);
    // An empty user submenu shows one disabled placeholder row instead of nothing.
    EXPECT_EQ (rows[0].text, "No user presets");
    EXPECT_FALSE (rows[0].enabled);
}

TEST_F (PresetBarFixture, UserPresetsStepWithinTheirFolder)
{
    const auto folder = tavrin::PresetManager::getDefaultDirectory();
    // Each save makes its file current, so Gamma is current after the loop.
    for (auto name : { "Alpha", "beta", "Gamma" })
        bar.savePresetTo (folder.getChildFile (juce::String (name) + ".tprst"));
    // The list is sorted ignoring case; a case-sensitive order would put beta after Gamma.
    ASSERT_EQ (manager.getUserPresets(), juce::StringArray ({ "Alpha", "beta", "Gamma" }));

    // "Gamma" is current after the last save.
    bar.stepPreset (true);
    EXPECT_EQ (manager.currentPreset.toString(), "Alpha");
    EXPECT_FALSE ((bool) manager.isDefaultPreset.getValue());
    bar.stepPreset (false);
    EXPECT_EQ (manager.currentPreset.toString(), "Gamma");
    bar.stepPreset (false);
    EXPECT_EQ (manager.currentPreset.toString(), "beta");

    for (auto name : { "Alpha", "beta", "Gamma" })
        folder.getChildFile (juce::String (name) + ".tprst").deleteFile();
}

TEST_F (PresetBarFixture, ReloadRestoresTheSavedUserPreset)
{
    const auto file = tavrin::PresetManager::getDefaultDirectory().getChildFile ("Reload.tprst");
    auto* drive = processor.getValueTreeState().getParameter ("Drive");
    // convertTo0to1 maps the plain value 10 into the normalised range that setValueNotifyingHost
    // takes; the check below converts back the same way.
    drive->setValueNotifyingHost (drive->convertTo0to1 (10.0f));
    bar.savePresetTo (file);

    drive->setValueNotifyingHost (drive->convertTo0to1 (30.0f));
    // Reloading reads the file back, so the unsaved change to 30 is undone and the name stays
    // Reload.
    bar.reloadCurrentPreset();
    EXPECT_FLOAT_EQ (drive->convertFrom0to1 (drive->getValue()), 10.0f);
    EXPECT_EQ (bar.getNameLabel().getText(), "Reload");
    file.deleteFile();
}

TEST_F (PresetBarFixture, CancelledSaveChangesNothing)
{
    const auto before = processor.getValueTreeState().state.createCopy();
    // An empty juce::File models a cancelled save; no property of the state tree may change.
    bar.savePresetTo (juce::File());
    EXPECT_TRUE (processor.getValueTreeState().state.isEquivalentTo (before));
}

TEST_F (PresetBarFixture, PressOnTheNameOpensTheMenuOncePressOnAnArrowDoesNot)
{
    // Without a display no window can be shown, so the test skips instead of failing.
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (ctest runs this under xvfb-run as gui_on_display)";

    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->grabKeyboardFocus(); // menus close when no window of the process has focus

    // Popup menus are separate desktop windows; this lambda collects the visible ones named menu,
    // which is how the test finds them.
    auto findMenuWindows = [] {
        juce::Array<juce::Component*> menus;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
                menus.add (c);
        return menus;
    };

    // Sends a synthetic press at the centre of child straight to the bar's mouseDown, with the bar
    // as both event and origin component, as if the press landed on the bar over that child. The
    // event has no modifiers and one click, and is not dragged.
    auto pressAt = [this] (juce::Component& child) {
        const auto centre = child.getBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        bar.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                                         juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar,
                                         now, centre, now, 1, false));
    };

    // Presses over the step arrows lie outside getNameArea, so the bar must not open the menu for
    // them.
    pressAt (bar.getNextButton());
    pressAt (bar.getPreviousButton());
    EXPECT_FALSE (bar.isMenuOpen());

    // A press on the expand arrow reaches the bar and the arrow; the arrow's click then finds it open.
    pressAt (bar.getExpandButton());
    bar.getExpandButton().triggerClick();
    // The click is posted, and the menu window is shown through the message loop, so messages are
    // pumped before counting windows.
    pumpMessages (100);
    EXPECT_TRUE (bar.isMenuOpen());
    const auto menus = findMenuWindows();
    // Exactly one window: the press opened the menu, and the arrow's click must neither open a
    // second menu nor close this one.
    ASSERT_EQ (menus.size(), 1);
    EXPECT_GE (menus[0]->getWidth(), tavrin::PresetManagerLookAndFeel::itemWidth);

    const auto picture = menus[0]->createComponentSnapshot (menus[0]->getLocalBounds());
    const auto pictureFile = juce::File (TAVRIN_BUILD_DIR).getChildFile ("screenshots/preset-menu.png");
    pictureFile.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so the old picture is deleted first to start
    // the PNG from an empty file.
    pictureFile.deleteFile();
    juce::FileOutputStream out (pictureFile);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));

    // Closing every menu must also clear the bar's own open flag once messages are pumped.
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (100);
    EXPECT_FALSE (bar.isMenuOpen());
    EXPECT_TRUE (findMenuWindows().isEmpty());
}
